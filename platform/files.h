#pragma once
// Files, folders, special folders and drives. Engine paths are CP932 and may use "\" or
// "/" as separators; a relative path is looked up inside the game folder (the working
// folder), letter case ignored where the exact name is missing, because data made on
// Windows names the same file "Agrd.pac" or "AGRD.PAC". A path that starts with a drive
// root ("d:\") lies on that drive's mounted file system. Names returned are CP932.
// All functions and methods: any thread, unless a comment says otherwise.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class FileMode {
    Read,   // existing file, read only
    Write,  // created or truncated, write only
};

// An open file; closed when destroyed.
class File {
public:
    virtual ~File() = default;
    // Bytes actually read or written.
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
    virtual std::size_t Write(const void* data, std::size_t size) = 0;
    // Absolute position; false when the position cannot be set.
    virtual bool Seek(std::uint64_t offset) = 0;
    virtual std::uint64_t Tell() = 0;
    virtual std::uint64_t Size() = 0;
    // Pushes what was written down to the disk (fsync); false when that fails.
    virtual bool Sync() = 0;
};

// Special folders by the classic folder ids.
constexpr int kFolderDocuments = 5;    // xdg-user-dir DOCUMENTS, else $HOME/Documents
constexpr int kFolderUserData = 26;    // $XDG_DATA_HOME, else $HOME/.local/share
constexpr int kFolderSharedData = 35;  // first of $XDG_DATA_DIRS, else /usr/local/share

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Null when the file cannot be opened.
    virtual std::unique_ptr<File> Open(const char* path, FileMode mode) = 0;
    virtual bool ReadWhole(const char* path, std::vector<std::uint8_t>* out) = 0;
    // Up to size bytes from offset; false when the file cannot be opened or the range
    // lies outside it.
    virtual bool ReadRange(const char* path, std::uint64_t offset, std::size_t size,
                           std::vector<std::uint8_t>* out) = 0;
    virtual bool Size(const char* path, std::uint64_t* out) = 0;
    // A regular file (or anything but a folder) that can be opened for reading.
    virtual bool Exists(const char* path) = 0;
    virtual bool DirectoryExists(const char* path) = 0;
    // One level, like _mkdir: true when the folder was made.
    virtual bool MakeDirectory(const char* path) = 0;
    virtual bool Remove(const char* path) = 0;
    // Replaces an existing target.
    virtual bool Rename(const char* from, const char* to) = 0;
    // Makes the folder's entries (a rename into it) durable; false when that fails.
    virtual bool SyncFolder(const char* path) = 0;
    // Names inside a folder, without "." and "..".
    virtual bool List(const char* path, std::vector<std::string>* names) = 0;
    // The absolute path (CP932) that path names, as GetFullPathName gives it.
    virtual std::string FullPath(const char* path) = 0;
    // The native path that the engine path resolves to (for libraries that open by path).
    virtual std::string NativePath(const char* path) = 0;
    // The folder is made when missing; false (and out empty) when it has no place (no
    // home folder) or cannot be made.
    virtual bool SpecialFolder(int folderId, std::string* out) = 0;

    // The game folder, native; empty means the working folder. Main thread only.
    virtual void SetGameFolder(const std::string& nativeFolder) = 0;
};

FileSystem& Files();
void SetFiles(FileSystem* files);

// Drive kinds, as the engine's GetDriveInfo codes them.
constexpr int kDriveUnknown = 0;
constexpr int kDriveFixed = 1;
constexpr int kDriveCdRom = 2;
constexpr int kDriveRemovable = 3;
constexpr int kDriveRamDisk = 4;
constexpr int kDriveRemote = 5;

struct DriveInfo {
    int kind = kDriveUnknown;
    std::string label;      // volume label, CP932; empty when unreadable
    std::string mountPath;  // native folder where the drive's files are
};

// Drive letters "c" to "z". The real table puts the root file system on "c" and
// mounted iso9660/udf media on "d" onwards in mount order, labels from
// /dev/disk/by-label; a test installs a fixed table.
class Drives {
public:
    virtual ~Drives() = default;
    // False when no drive has that letter (lower case).
    virtual bool Drive(char letter, DriveInfo* out) = 0;
};

Drives& GetDrives();
void SetDrives(Drives* drives);

class FixedDrives : public Drives {
public:
    bool Drive(char letter, DriveInfo* out) override;
    void Set(char letter, DriveInfo info) { m_drives[letter] = std::move(info); }
    void Remove(char letter) { m_drives.erase(letter); }
    void Clear() { m_drives.clear(); }
    // Letters asked for, in order (to check where a search resumes).
    const std::vector<char>& Queries() const { return m_queries; }

private:
    std::map<char, DriveInfo> m_drives;
    std::vector<char> m_queries;
};

}  // namespace plat
