/*
 * Lets a program detect that another instance is running, by means of flock on a file named after
 * its class name and title. AcquireInstanceLock returns the open descriptor as a token, and the
 * lock lasts until that is released or the process ends. The lock counts, not the file, which
 * stays behind.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {
namespace {

std::vector<std::string> g_folders;

std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Order matters: AcquireInstanceLock takes the first folder that works. Folders set by the caller
// replace the defaults entirely.
std::vector<std::string> Folders() {
    if (!g_folders.empty()) return g_folders;
    std::vector<std::string> folders;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) folders.push_back(runtime);
    folders.push_back("/tmp");
    return folders;
}

}  // namespace

void SetInstanceLockFolders(const std::vector<std::string>& folders) { g_folders = folders; }

void SetInstanceLockFolder(const std::string& folder) {
    g_folders.clear();
    if (!folder.empty()) g_folders.push_back(folder);
}

std::string InstanceLockName(const char* className, const char* title) {
    // The names are CP932 and may hold any byte, so the file is named by their hash.
    std::string key = std::string(className ? className : "") + '\n' + (title ? title : "");
    char name[64];
    std::snprintf(name, sizeof name, "belmoran-%016llx.lock", static_cast<unsigned long long>(Fnv1a(key)));
    return name;
}

bool InstanceLockHeld(const char* className, const char* title) {
    const std::string name = InstanceLockName(className, title);
    for (const std::string& folder : Folders()) {
        int fd = open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // A shared lock is refused while another descriptor holds the exclusive one. If it is
        // granted, the close below drops it again.
        bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
        close(fd);
        if (held) return true;
    }
    return false;
}

// Returns -1 both when another instance holds the lock and when no folder allows one; only the
// latter prints a message.
int AcquireInstanceLock(const char* className, const char* title) {
    const std::string name = InstanceLockName(className, title);
    std::string tried;
    for (const std::string& folder : Folders()) {
        const std::string path = folder + "/" + name;
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            tried += (tried.empty() ? "" : ", ") + path + " (" + std::strerror(errno) + ")";
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        // Saved first, because close may overwrite errno.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return -1;  // another instance holds it
        tried += (tried.empty() ? "" : ", ") + path + " (" + std::strerror(error) + ")";
    }
    std::fprintf(stderr, "belmoran: no single-instance lock could be made: %s; starting without one\n",
                 tried.c_str());
    return -1;
}

void ReleaseInstanceLock(int token) {
    if (token < 0) return;
    flock(token, LOCK_UN);
    close(token);
}

}  // namespace plat
