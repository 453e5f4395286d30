#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/instance_lock.h"

namespace plat {
namespace {

std::string g_folder;

std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Folder() {
    if (!g_folder.empty()) return g_folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return runtime;
    return "/tmp";
}

}  // namespace

void SetInstanceLockFolder(const std::string& folder) { g_folder = folder; }

std::string InstanceLockPath(const char* className, const char* title) {
    // The names are CP932 and may hold any byte, so the file is named by their hash.
    std::string key = std::string(className ? className : "") + '\n' + (title ? title : "");
    char name[64];
    std::snprintf(name, sizeof name, "/belmoran-%016llx.lock", static_cast<unsigned long long>(Fnv1a(key)));
    return Folder() + name;
}

bool InstanceLockHeld(const char* className, const char* title) {
    std::string path = InstanceLockPath(className, title);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
    close(fd);
    return held;
}

int AcquireInstanceLock(const char* className, const char* title) {
    std::string path = InstanceLockPath(className, title);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void ReleaseInstanceLock(int token) {
    if (token < 0) return;
    flock(token, LOCK_UN);
    close(token);
}

}  // namespace plat
