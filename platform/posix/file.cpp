/*
 * Wraps one stdio stream, opened for reading only, behind a handle that may be closed at any time.
 * Calls on a closed File fail with 0, false or -1. Paths go to fopen as they are, with no change
 * of encoding or slashes.
 */
#include "platform/file.h"

#include <cstdio>

namespace plat {

bool File::Open(const char* path) {
    // The earlier file is given up even when the new one then fails to open.
    Close();
    if (!path || !*path) return false;
    m_file = std::fopen(path, "rb");
    return m_file != nullptr;
}

void File::Close() {
    if (m_file) std::fclose(static_cast<FILE*>(m_file));
    m_file = nullptr;
}

std::size_t File::Read(void* dest, std::size_t bytes) {
    if (!m_file || !dest || bytes == 0) return 0;
    return std::fread(dest, 1, bytes, static_cast<FILE*>(m_file));
}

bool File::Seek(std::int64_t offset, int whence) {
    if (!m_file) return false;
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    // The mapping above turns unknown values into SEEK_SET, so they are refused here before it is
    // used.
    if (whence < 0 || whence > 2) return false;
    return fseeko(static_cast<FILE*>(m_file), static_cast<off_t>(offset), w) == 0;
}

std::int64_t File::Tell() const {
    if (!m_file) return -1;
    return static_cast<std::int64_t>(ftello(static_cast<FILE*>(m_file)));
}

std::int64_t File::Length() const {
    if (!m_file) return -1;
    FILE* f = static_cast<FILE*>(m_file);
    off_t here = ftello(f);
    if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
    off_t end = ftello(f);
    // Length has to move to the end to measure, so the read position is put back.
    fseeko(f, here, SEEK_SET);
    return static_cast<std::int64_t>(end);
}

}  // namespace plat
