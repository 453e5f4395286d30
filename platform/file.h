#pragma once
// A file opened for binary reading: what the engine's "rb" opens stand for. Paths are the
// engine's CP932 bytes and are passed through unchanged. Any thread, one thread per
// object at a time.
#include <cstddef>
#include <cstdint>

namespace plat {

class File {
public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Bytes read; fewer at the end of the file or on an error.
    std::size_t Read(void* dest, std::size_t bytes);
    // whence: 0 from the start, 1 from the current position, 2 from the end.
    bool Seek(std::int64_t offset, int whence);
    std::int64_t Tell() const;
    // Length in bytes, -1 when unknown; the position is kept.
    std::int64_t Length() const;

private:
    void* m_file = nullptr;
};

}  // namespace plat
