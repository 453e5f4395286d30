/*
 * Implements the program's file system on POSIX for callers that use CP932 names, backslashes,
 * drive letters and any letter case. NativePathOf turns such a path into a real one, and nearly
 * every operation goes through it before its system call. Two caches keep repeated lookups cheap:
 * folder listings, shared by the process, and files found missing, kept per file system object.
 * Both are trusted only while a fresh stat of the folder equals the stored stamp, and each has its
 * own lock. Names handed back to callers are converted to CP932 again.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/text.h"

namespace plat {
namespace {

// First bytes of CP932 double-byte characters. The gap 0xA0 to 0xDF holds single-byte characters
// such as half-width katakana.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// CP932 to the native (UTF-8) name, leaving plain ASCII alone.
std::string ToNative(const std::string& cp932) { return IsAscii(cp932) ? cp932 : Cp932ToUtf8(cp932); }
std::string FromNative(const std::string& native) { return IsAscii(native) ? native : Utf8ToCp932(native); }

// "\" becomes "/", stepping over double-byte characters whose second byte is 0x5C.
std::string Slashes(const char* path) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        // The test of p[1] keeps a lone lead byte at the end from carrying the loop past the
        // terminator.
        if (IsLeadByte(*p) && p[1]) {
            out.push_back(static_cast<char>(*p));
            out.push_back(static_cast<char>(*++p));
        } else {
            out.push_back(*p == '\\' ? '/' : static_cast<char>(*p));
        }
    }
    return out;
}

// Folds only A to Z. Bytes of 0x80 and above must be equal, so accented or full-width letters in
// different case do not match.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool PathExists(const std::string& native) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an existing
    // name.
    return ::lstat(native.c_str(), &st) == 0;
}

std::string Cwd() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) return buffer;
    return ".";
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A folder as its stat saw it: what is known of its entries holds while it stands so.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};
    off_t size = 0;

    explicit FolderStamp(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), modified(st.st_mtim), changed(st.st_ctim), size(st.st_size) {}
    bool Same(const struct stat& st) const {
        return device == st.st_dev && inode == st.st_ino && SameTime(modified, st.st_mtim) &&
               SameTime(changed, st.st_ctim) && size == st.st_size;
    }
    // Folder times may be as coarse as seconds: what is read within two seconds of the
    // folder's last change of entries could miss a later change stamped with the same
    // time, so it is not kept.
    bool Settled() const {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // A folder changed at second 100 is not settled at 101 but is at 102. A change time in the
        // future is never settled.
        return now.tv_sec - modified.tv_sec >= 2;
    }
};

// The names of a folder, as read while it stood as its stamp says. A name asked for
// again and again that is not there (a save slot never written, looked for every frame)
// then costs a stat of the folder instead of a listing.
struct Listing {
    // Taken from the stat made before the folder is read, so an entry added during the reading
    // leaves the stamp out of date and forces a new listing.
    FolderStamp stamp;
    bool settled = false;
    std::vector<std::string> names;
};

// Guards g_listings. MatchNoCase holds it until it returns, because it walks names that live
// inside the map.
std::mutex g_listingGuard;
std::map<std::string, Listing> g_listings;

// The name in the folder that matches part without regard to case, the first in the
// folder's own order.
bool MatchNoCase(const std::string& folder, const std::string& part, std::string* found) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::lock_guard<std::mutex> hold(g_listingGuard);
    auto it = g_listings.find(folder);
    // A listing that was not settled is stored all the same, since the search below reads it from
    // the map, but this test keeps it from being used a second time.
    const bool same = it != g_listings.end() && it->second.settled && it->second.stamp.Same(st);
    if (!same) {
        Listing l{FolderStamp(st), false, {}};
        DIR* d = ::opendir(folder.c_str());
        if (!d) return false;
        while (dirent* e = ::readdir(d)) l.names.push_back(e->d_name);
        ::closedir(d);
        l.settled = l.stamp.Settled();
        // Limits memory simply: at 64 folders everything is dropped, and listings are read again
        // as they are needed.
        if (g_listings.size() >= 64) g_listings.clear();
        it = g_listings.insert_or_assign(folder, std::move(l)).first;
    }
    for (const std::string& name : it->second.names) {
        if (EqualNoCase(name, part)) {
            *found = name;
            return true;
        }
    }
    return false;
}

// Walks the components below base, taking the exact name when it exists and else the
// one name of the folder that matches without regard to case.
std::string ResolveBelow(std::string base, const std::string& rest, bool* exact = nullptr) {
    if (exact) *exact = true;
    std::size_t i = 0;
    // The bound includes rest.size() so that a path ending in a slash or an empty rest still ends
    // cleanly; the last component sets i to size + 1.
    while (i <= rest.size()) {
        std::size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        std::string part = rest.substr(i, j - i);
        i = j + 1;
        // Doubled slashes and single dots add nothing to the path.
        if (part.empty() || part == ".") continue;
        std::string candidate = base + (base.empty() || base.back() == '/' ? "" : "/") + part;
        std::string name;
        // The exact name is tried first, so two files differing only in case can both be reached,
        // and no folder is read in the common case.
        if (part != ".." && !PathExists(candidate) && MatchNoCase(base.empty() ? "/" : base, part, &name)) {
            candidate = base + (base.empty() || base.back() == '/' ? "" : "/") + name;
            if (exact) *exact = false;
        }
        // What lies behind ".." depends on more than the last folder, so such a path may not be
        // remembered as missing.
        if (part == ".." && exact) *exact = false;
        base = candidate;
    }
    return base;
}

// Owns the stream, which must not be null, and closes it when destroyed.
class PosixFile : public File {
public:
    explicit PosixFile(std::FILE* f) : m_file(f) {}
    ~PosixFile() override { std::fclose(m_file); }
    std::size_t Read(void* buffer, std::size_t size) override { return std::fread(buffer, 1, size, m_file); }
    std::size_t Write(const void* data, std::size_t size) override {
        return std::fwrite(data, 1, size, m_file);
    }
    bool Seek(std::uint64_t offset) override {
        // off_t is signed, so a larger offset would turn negative.
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
        return ::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0;
    }
    std::uint64_t Tell() override {
        off_t p = ::ftello(m_file);
        return p < 0 ? 0 : static_cast<std::uint64_t>(p);
    }
    std::uint64_t Size() override {
        // Asks the descriptor, so bytes still waiting in the stdio buffer are not counted.
        struct stat st;
        if (::fstat(::fileno(m_file), &st) != 0) return 0;
        return static_cast<std::uint64_t>(st.st_size);
    }
    // fflush must come first: fsync sees only what has left the stdio buffer.
    bool Sync() override { return std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0; }

private:
    std::FILE* m_file;
};

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<File> Open(const char* path, FileMode mode) override {
        if (!path || !*path) return nullptr;
        std::string native = NativePath(path);
        if (mode == FileMode::Read) {
            struct stat st;
            // On Linux fopen can open a folder for reading and only the reads fail, so folders are
            // refused here.
            if (::stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
        }
        // "wb" creates the file or empties one that is there.
        std::FILE* f = std::fopen(native.c_str(), mode == FileMode::Read ? "rb" : "wb");
        if (!f) return nullptr;
        return std::make_unique<PosixFile>(f);
    }

    bool ReadWhole(const char* path, std::vector<std::uint8_t>* out) override {
        auto f = Open(path, FileMode::Read);
        if (!f) return false;
        std::uint64_t size = f->Size();
        out->resize(static_cast<std::size_t>(size));
        // Cuts the buffer to what was really read, in case the file shrank after its size was
        // taken.
        out->resize(f->Read(out->data(), out->size()));
        return true;
    }

    bool ReadRange(const char* path, std::uint64_t offset, std::size_t size,
                   std::vector<std::uint8_t>* out) override {
        auto f = Open(path, FileMode::Read);
        if (!f) return false;
        std::uint64_t total = f->Size();
        if (offset > total || !f->Seek(offset)) return false;
        std::uint64_t left = total - offset;
        // A range past the end is shortened: offset 90 and size 20 in a file of 100 bytes give 10.
        // An offset at the very end gives an empty result and true; one beyond it fails.
        out->resize(static_cast<std::size_t>(left < size ? left : size));
        out->resize(f->Read(out->data(), out->size()));
        return true;
    }

    bool Size(const char* path, std::uint64_t* out) override {
        if (!path || !*path) return false;
        struct stat st;
        if (::stat(NativePath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
        *out = static_cast<std::uint64_t>(st.st_size);
        return true;
    }

    bool Exists(const char* path) override {
        if (!path || !*path) return false;
        // The game folder is part of the key because the same relative path means another file
        // once that folder changes.
        const std::string key = m_gameFolder + '\n' + path;
        // Comes before the path is resolved, which is the costly part this cache is there to
        // avoid.
        if (StillMissing(key)) return false;
        bool exact = false;
        std::string native = NativePathOf(path, &exact);
        struct stat st;
        if (::stat(native.c_str(), &st) != 0) {
            // Only a plain "no such file" on a path spelled exactly is remembered. If a component
            // matched in another case, or the path was absolute or on a drive, more than one
            // folder's stamp would be needed to trust the answer.
            if (errno == ENOENT && exact) RememberMissing(key, native);
            return false;
        }
        if (S_ISDIR(st.st_mode)) return false;
        return ::access(native.c_str(), R_OK) == 0;
    }

    bool DirectoryExists(const char* path) override {
        if (!path || !*path) return false;
        struct stat st;
        return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    bool MakeDirectory(const char* path) override {
        if (!path || !*path) return false;
        // Makes the last folder only; it fails when the parent is missing or the name is already
        // taken.
        return ::mkdir(NativePath(path).c_str(), 0755) == 0;
    }

    bool Remove(const char* path) override {
        if (!path || !*path) return false;
        return ::unlink(NativePath(path).c_str()) == 0;
    }

    bool Rename(const char* from, const char* to) override {
        if (!from || !*from || !to || !*to) return false;
        // An existing file at the new name is replaced.
        return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
    }

    bool SyncFolder(const char* path) override {
        // Syncing the folder itself makes created or renamed entries last, which syncing a file's
        // contents does not promise. An empty path means the game folder, or the current one if
        // none is set.
        const int fd = ::open(NativePath(path && *path ? path : ".").c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        const bool ok = ::fsync(fd) == 0;
        ::close(fd);
        return ok;
    }

    bool List(const char* path, std::vector<std::string>* names) override {
        names->clear();
        DIR* d = ::opendir(NativePath(path && *path ? path : ".").c_str());
        if (!d) return false;
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names->push_back(FromNative(e->d_name));
        }
        ::closedir(d);
        return true;
    }

    std::string FullPath(const char* path) override { return FromNative(NativePath(path ? path : "")); }

    // Serves callers that have no use for the exact flag.
    std::string NativePath(const char* path) override { return NativePathOf(path, nullptr); }

    // exact: every name was found as written (no other case, no "..", no drive).
    std::string NativePathOf(const char* path, bool* exact) {
        if (exact) *exact = false;
        std::string p = ToNative(Slashes(path ? path : ""));
        // Drive roots: "d:/..." lies below that drive's mount folder.
        if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) {
            // Setting bit 0x20 makes the letter lower case, the form Drives expects.
            char letter = static_cast<char>(p[0] | 0x20);
            DriveInfo info;
            std::string rest = p.substr(2);
            // For D:\Data\a.txt the rest is /Data/a.txt, resolved below the mount folder without
            // regard to case.
            if (GetDrives().Drive(letter, &info) && !info.mountPath.empty())
                return ResolveBelow(info.mountPath, rest);
            // An unknown drive gives a path that is not expected to exist, so later calls fail as
            // for any missing file.
            return "/nonexistent-drive-" + std::string(1, letter) + "/" + rest;
        }
        // Absolute paths are taken as written, with no search for other letter case.
        if (!p.empty() && p[0] == '/') return p;
        return ResolveBelow(Base(), p, exact);
    }

    bool SpecialFolder(int folderId, std::string* out) override {
        out->clear();
        std::string folder;
        const char* home = std::getenv("HOME");
        std::string homeDir = home && *home ? home : "";
        // A missing folder is made, as XDG says for the data home (0700): the save
        // folder below it must not depend on whether the desktop made it already.
        mode_t mode = 0755;
        if (folderId == kFolderUserData) {
            const char* data = std::getenv("XDG_DATA_HOME");
            if (data && *data == '/')
                folder = data;
            else if (!homeDir.empty())
                folder = homeDir + "/.local/share";
            mode = 0700;
        } else if (folderId == kFolderSharedData) {
            const char* dirs = std::getenv("XDG_DATA_DIRS");
            std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
            // The list is in order of preference and only its first folder is used:
            // /opt/a:/usr/share gives /opt/a.
            folder = list.substr(0, list.find(':'));
        } else if (folderId == kFolderDocuments) {
            folder = DocumentsFolder(homeDir);
        }
        // Relative values are not folders XDG allows.
        if (folder.empty() || folder[0] != '/') return false;
        MakeParents(folder, mode);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        struct stat st;
        // Errors from MakeParents are not looked at; this stat decides whether the folder is
        // there.
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        *out = FromNative(folder);
        return true;
    }

    // Takes a native UTF-8 path, not CP932; an empty one means the current directory.
    void SetGameFolder(const std::string& nativeFolder) override { m_gameFolder = nativeFolder; }

private:
    std::string Base() const { return m_gameFolder.empty() ? Cwd() : m_gameFolder; }

    // A file found missing is known to be missing while its folder stands as its stat
    // said, the folder settled as for the listings above: the return button asks every
    // frame whether the temporary save is there, and that then costs one stat.
    struct Missing {
        std::string folder;
        FolderStamp stamp;
    };

    bool StillMissing(const std::string& key) {
        std::lock_guard<std::mutex> hold(m_missingGuard);
        auto it = m_missing.find(key);
        if (it == m_missing.end()) return false;
        struct stat st;
        const Missing& m = it->second;
        // The folder is compared, not the file: creating the file changes the folder's times and
        // so ends the entry.
        if (::stat(m.folder.c_str(), &st) == 0 && m.stamp.Same(st)) return true;
        m_missing.erase(it);
        return false;
    }

    void RememberMissing(const std::string& key, const std::string& native) {
        const std::size_t slash = native.rfind('/');
        if (slash == std::string::npos) return;
        const std::string folder = slash == 0 ? "/" : native.substr(0, slash);
        struct stat st;
        // The parent itself may be what is missing; then there is no folder to stamp and nothing
        // is kept.
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
        Missing m{folder, FolderStamp(st)};
        // Also covers a file created between the failed lookup and this stat: the folder has then
        // just changed and is not settled.
        if (!m.stamp.Settled()) return;
        std::lock_guard<std::mutex> hold(m_missingGuard);
        if (m_missing.size() >= 64) m_missing.clear();
        m_missing.insert_or_assign(key, std::move(m));
    }

    static void MakeParents(const std::string& folder, mode_t mode) {
        for (std::size_t i = 1; i <= folder.size(); ++i) {
            // Tries each prefix in turn, /a and then /a/b for /a/b. mkdir fails harmlessly on
            // those that exist, and mode applies only to those it makes.
            if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), mode);
        }
    }

    // What xdg-user-dir DOCUMENTS prints: the user-dirs.dirs entry, else $HOME/Documents.
    static std::string DocumentsFolder(const std::string& home) {
        if (home.empty()) return "";
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::string file =
            (config && *config == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            const std::string key = "XDG_DOCUMENTS_DIR=";
            // The key must start the line, so comments and other entries are passed over.
            if (line.compare(0, key.size(), key) != 0) continue;
            std::string value = line.substr(key.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // The value may begin with $HOME, which is replaced as text: "$HOME/Papers" gives the
            // home folder followed by /Papers.
            if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
            // An entry that is just the home folder means that no documents folder is set up, so
            // it is passed over.
            if (!value.empty() && value[0] == '/' && value != home && value != home + "/") return value;
        }
        return home + "/Documents";
    }

    std::string m_gameFolder;
    // Guards m_missing, which Exists reads and changes.
    std::mutex m_missingGuard;
    std::map<std::string, Missing> m_missing;
};

FileSystem* g_files = nullptr;

}  // namespace

FileSystem& Files() {
    // Built on the first call and kept to the end of the program, with its cache of missing files.
    static PosixFileSystem real;
    return g_files ? *g_files : real;
}

// Not owned; null returns to the real file system.
void SetFiles(FileSystem* files) { g_files = files; }

bool FixedDrives::Drive(char letter, DriveInfo* out) {
    // Noted before the lookup, so letters without a drive are recorded as well.
    m_queries.push_back(letter);
    auto it = m_drives.find(letter);
    if (it == m_drives.end()) return false;
    *out = it->second;
    return true;
}

}  // namespace plat
