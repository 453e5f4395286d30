/*
 * Finds a shared library in a list of folders, loads it and lets the caller's accept function
 * judge its entry point. The first accepted library is returned open, and CloseModule releases it.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace plat {
namespace {

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    // "/opt/app/game" gives "/opt/app", and "/game" gives "/".
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> ModuleFolders() {
    const std::string program = ProgramFolder();
    return {program, program + "/" BELMORAN_MODULE_INSTALL_RELATIVE, BELMORAN_MODULE_BUILD_DIR};
}

void* OpenModule(const char* file, const char* entry, const std::vector<std::string>& folders,
                 const std::function<bool(void* entry)>& accept, std::string* error) {
    std::string reasons;
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + file;
        // Missing files add no reason, so "not found in" below means that no folder held the file.
        if (::access(path.c_str(), F_OK) != 0) continue;
        // RTLD_NOW makes unresolved functions fail here instead of at their first call.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reasons += std::string("; ") + ::dlerror();
            continue;
        }
        void* found = ::dlsym(module, entry);
        if (found && accept(found)) return module;
        ::dlclose(module);
        reasons += "; " + path + " is of another version";
    }
    if (error) {
        *error = std::string(file) + (reasons.empty() ? " not found in" : " not loaded from");
        for (std::size_t i = 0; i < folders.size(); ++i) *error += (i ? ", " : " ") + folders[i];
        *error += reasons;
    }
    return nullptr;
}

void CloseModule(void* module) {
    if (module) ::dlclose(module);
}

}  // namespace plat
