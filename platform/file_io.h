#pragma once
// Exact byte ranges and atomic writes for stored formats (pictures, BMP files, saves), on
// top of the file service (platform/files.h), so paths resolve as every engine path does.
// Any thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

// Reads size bytes at offset into out (replacing its contents). size 0 reads from offset
// to the end of the file. False when the file cannot be opened or holds fewer bytes than
// asked for; out is then empty.
bool ReadFileBytes(const char* path, std::uint64_t offset, std::uint64_t size,
                   std::vector<std::uint8_t>* out);

// Writes bytes to the temporary file path + ".tmp", flushes it to the disk, renames it
// over path and flushes the folder, so a failed or interrupted write or a power cut
// leaves any previous file whole. False on any failure (no file is left behind then);
// reason, when given, then says which step failed and why, as in "cannot be written in
// full (No space left on device)".
bool WriteFileAtomic(const char* path, std::span<const std::uint8_t> bytes, std::string* reason = nullptr);

}  // namespace plat
