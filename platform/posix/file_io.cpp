/*
 * Reads parts of files and replaces whole files, working on descriptors directly. Fd closes its
 * descriptor on every way out, which lets the functions return early. The two loops carry on after
 * short transfers and interrupted calls, so success means that all the bytes were moved. Paths are
 * used as given, in the native encoding.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_io.h"

namespace plat {
namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    // Gives up ownership, so the destructor will not close the descriptor again.
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool ReadAt(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        ssize_t got = pread(fd, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before size bytes were read, which counts as failure.
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

// A size of 0 means up to the end: offset 100 in a file of 150 bytes gives 50. A range reaching
// past the end is refused, not shortened, and out is empty after a failure.
bool ReadFileBytes(const char* path, std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>* out) {
    out->clear();
    if (!path) return false;
    Fd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    if (offset > fileSize) return false;
    if (size == 0) size = fileSize - offset;
    if (size > fileSize - offset) return false;
    if (size > out->max_size()) return false;
    out->resize(static_cast<std::size_t>(size));
    if (!ReadAt(fd.Get(), out->data(), out->size(), offset)) {
        out->clear();
        return false;
    }
    return true;
}

bool FileSize(const char* path, std::uint64_t* size) {
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool WriteFileAtomic(const char* path, std::span<const std::uint8_t> bytes) {
    if (!path || !*path) return false;
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    std::string temp = std::string(path) + ".XXXXXX";
    Fd fd(mkstemp(temp.data()));
    if (fd.Get() < 0) return false;
    // The data is forced to disk before the rename, so that the name does not come to stand for
    // contents not yet written.
    bool ok = WriteAll(fd.Get(), bytes.data(), bytes.size()) && fsync(fd.Get()) == 0;
    // mkstemp makes the file 0600; saves and pictures are ordinary readable files.
    ok = ok && fchmod(fd.Get(), 0644) == 0;
    // close is called first in the expression, so it runs even when an earlier step failed; its
    // own error also stops the rename.
    ok = close(fd.Release()) == 0 && ok;
    ok = ok && rename(temp.c_str(), path) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace plat
