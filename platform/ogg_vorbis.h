#pragma once
// Ogg Vorbis decoding (vorbisfile), in our own names. Open reads from a File that the
// caller keeps; OpenCallbacks reads through the caller's four callbacks, whose close
// callback runs on Clear. Any thread, one thread per object at a time.
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace plat {

struct OggCallbacks {
    std::size_t (*read)(void* ptr, std::size_t itemSize, std::size_t count, void* source) = nullptr;
    int (*seek)(void* source, std::int64_t offset, int whence) = nullptr;  // 0 on success
    int (*close)(void* source) = nullptr;
    long (*tell)(void* source) = nullptr;
};

class OggVorbisFile {
public:
    OggVorbisFile() = default;
    ~OggVorbisFile() { Clear(); }
    OggVorbisFile(const OggVorbisFile&) = delete;
    OggVorbisFile& operator=(const OggVorbisFile&) = delete;

    // ov_open: 0 on success, a negative code otherwise. The file stays the caller's.
    int Open(File* file);
    // ov_open_callbacks: 0 on success. On failure the close callback is not called.
    int OpenCallbacks(void* source, const OggCallbacks& callbacks);
    bool IsOpen() const { return m_vf != nullptr; }
    // ov_info of the whole stream: false when there is none.
    bool Info(int* channels, long* rate) const;
    // ov_time_total of the whole stream in seconds; negative on error.
    double TimeTotal() const;
    // ov_read: bytes decoded (0 at the end, negative on error).
    long Read(char* buffer, int bytes, int bigEndian, int wordSize, int isSigned, int* bitstream);
    // ov_clear; nothing when not open.
    int Clear();

private:
    void* m_vf = nullptr;
};

}  // namespace plat
