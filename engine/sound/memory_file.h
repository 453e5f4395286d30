#pragma once
// A byte range of a file copied into memory, read by the Ogg Vorbis decoder through four
// callbacks. The callbacks' source is the MemoryFile itself.
#include <cstddef>
#include <cstdint>

#include "platform/ogg_vorbis.h"

class MemoryFile {
public:
    MemoryFile() = default;
    virtual ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // size 0: from offset to the end of the file. A range the file does not hold is refused.
    int Load(const char* path, std::uint32_t size, std::uint32_t offset);
    int Free();

    static std::size_t ReadCallback(void* ptr, std::size_t itemSize, std::size_t count, void* source);
    static int SeekCallback(void* source, std::int64_t offset, int whence);
    static int CloseCallback(void* source);
    static long TellCallback(void* source);
    static plat::OggCallbacks Callbacks();

    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::int32_t m_position = 0;
};
