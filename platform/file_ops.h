#pragma once
// What the updater does to files beyond reading and writing them: attributes, time
// stamps, free space, folders, and where the program itself lies. Paths are engine
// paths (CP932, "\" or "/"), resolved as platform/files.h resolves them.
// Any thread.
#include <cstdint>
#include <string>

namespace plat {

constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Read-only is a file without its owner's write permission, whoever runs the program.
std::uint32_t GetFileAttributes(const char* path);
// NORMAL (or no READONLY) gives the owner write permission back; READONLY takes it.
bool SetFileAttributes(const char* path, std::uint32_t attributes);

// Gives to the permission bits what from has (a copied program stays runnable).
bool CopyFileMode(const char* from, const char* to);

// Nanoseconds since 1970. The file systems here keep no creation time that a program
// can set, so a copy carries the last access and last write times only.
struct FileTimes {
    std::int64_t lastAccess = 0;
    std::int64_t lastWrite = 0;
};
bool GetFileTimes(const char* path, FileTimes* out);
bool SetFileTimes(const char* path, const FileTimes& times);

// Free bytes for an unprivileged user on the file system of path (the nearest existing
// folder above it).
bool GetFreeBytes(const char* path, std::uint64_t* out);
// A test fixes the figure; a negative value goes back to the file system.
void SetFreeBytesForTest(std::int64_t bytes);

// True when path lies inside the user's home folder ($HOME).
bool InUserHome(const char* path);

// Removes an empty folder.
bool RemoveFolder(const char* path);

// The running program's own file (CP932, absolute), from /proc/self/exe; a test sets it.
std::string ProgramPath();
void SetProgramPathForTest(const std::string& path);

}  // namespace plat
