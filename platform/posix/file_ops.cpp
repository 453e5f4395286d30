/*
 * Offers Windows-style file attributes, times, free space and folder queries on top of POSIX
 * calls. Each path first goes through Native, which asks the current Files() for the real name,
 * and the system call then works on that name. Times are signed nanoseconds since 1970. Free space
 * and the program path can be overridden by the two ForTest setters, whose values are used ahead
 * of the system's.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/files.h"
#include "platform/text.h"

namespace plat {
namespace {

// Negative means no override.
std::int64_t g_freeBytes = -1;
std::string g_programPath;

std::string Native(const char* path) { return Files().NativePath(path ? path : ""); }

timespec ToTimespec(std::int64_t ns) {
    timespec t;
    t.tv_sec = static_cast<time_t>(ns / 1000000000);
    t.tv_nsec = static_cast<long>(ns % 1000000000);
    // Division rounds toward zero, but tv_nsec must lie in 0..999999999. For -1 ns the parts are 0
    // and -1, which become second -1 and 999999999 ns; ToNs turns that back into -1.
    if (t.tv_nsec < 0) {
        t.tv_nsec += 1000000000;
        t.tv_sec -= 1;
    }
    return t;
}

std::int64_t ToNs(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

std::uint32_t GetFileAttributes(const char* path) {
    struct stat st;
    if (!path || !*path || ::stat(Native(path).c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    std::uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Read-only follows the owner's write bit alone, not whether this process could write.
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    // NORMAL is returned only when no other attribute applies.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool SetFileAttributes(const char* path, std::uint32_t attributes) {
    struct stat st;
    std::string native = Native(path);
    if (!path || !*path || ::stat(native.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    // Read-only takes the write bit from everyone, but clearing it gives it back to the owner
    // alone: 0664 becomes 0444 and then 0644. The other attribute bits are ignored.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                                  : (mode | S_IWUSR);
    return ::chmod(native.c_str(), mode) == 0;
}

bool CopyFileMode(const char* from, const char* to) {
    struct stat st;
    if (!from || !*from || !to || !*to || ::stat(Native(from).c_str(), &st) != 0) return false;
    return ::chmod(Native(to).c_str(), st.st_mode & 07777) == 0;
}

bool GetFileTimes(const char* path, FileTimes* out) {
    struct stat st;
    if (!path || !*path || ::stat(Native(path).c_str(), &st) != 0) return false;
    out->lastAccess = ToNs(st.st_atim);
    out->lastWrite = ToNs(st.st_mtim);
    return true;
}

bool SetFileTimes(const char* path, const FileTimes& times) {
    if (!path || !*path) return false;
    timespec t[2] = {ToTimespec(times.lastAccess), ToTimespec(times.lastWrite)};
    return ::utimensat(AT_FDCWD, Native(path).c_str(), t, 0) == 0;
}

bool GetFreeBytes(const char* path, std::uint64_t* out) {
    if (g_freeBytes >= 0) {
        *out = static_cast<std::uint64_t>(g_freeBytes);
        return true;
    }
    std::string native = Native(path);
    // The folder may not exist yet: ask the file system of the nearest one that does.
    for (;;) {
        struct statvfs vfs;
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
        if (!native.empty() && ::statvfs(native.c_str(), &vfs) == 0) {
            *out = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
            return true;
        }
        std::size_t slash = native.rfind('/');
        if (native.empty() || slash == std::string::npos) return false;
        // Drops the last component: /a/b, then /a, then /, then an empty string, which ends the
        // search.
        native = slash == 0 ? (native == "/" ? "" : "/") : native.substr(0, slash);
    }
}

void SetFreeBytesForTest(std::int64_t bytes) { g_freeBytes = bytes; }

bool InUserHome(const char* path) {
    const char* home = std::getenv("HOME");
    if (!home || *home != '/' || !path || !*path) return false;
    std::string h = home;
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    std::string native = Native(path);
    // The prefix must end at a component border: with home /home/u, the path /home/u/x is inside
    // but /home/user is not.
    return native.compare(0, h.size(), h) == 0 && (native.size() == h.size() || native[h.size()] == '/');
}

// rmdir removes empty folders only.
bool RemoveFolder(const char* path) { return path && *path && ::rmdir(Native(path).c_str()) == 0; }

std::string ProgramPath() {
    if (!g_programPath.empty()) return g_programPath;
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string native(buffer, static_cast<std::size_t>(n));
    bool ascii = true;
    for (unsigned char c : native) ascii = ascii && c < 0x80;
    // Callers get CP932 like the other paths; pure ASCII is the same in both encodings.
    return ascii ? native : Utf8ToCp932(native);
}

// Returned as given, without conversion; an empty string ends the override.
void SetProgramPathForTest(const std::string& path) { g_programPath = path; }

}  // namespace plat
