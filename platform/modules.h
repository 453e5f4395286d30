#pragma once
// Parts of the platform built as modules of their own (belmoran_*.so), loaded when first
// needed, so a run that never needs one maps neither it nor the libraries it links.
// Inside platform/ only; main thread only.
#include <functional>
#include <string>
#include <vector>

namespace plat {

// Beside the program, in the library folder of the install it belongs to, and in the
// build tree that made it (test programs run from folders of their own).
std::vector<std::string> ModuleFolders();

// Loads file from the first folder that holds one that loads and whose entry accept
// takes; returns its handle, or null with the places and reasons in *error.
void* OpenModule(const char* file, const char* entry, const std::vector<std::string>& folders,
                 const std::function<bool(void* entry)>& accept, std::string* error);
void CloseModule(void* module);

}  // namespace plat
