/*
 * Serves a byte range of a file from memory through stdio-like callbacks. Load copies the range
 * and sets the position to 0, the read and seek callbacks move that position, and the close
 * callback frees the copy. The position stays between 0 and m_size, which the read arithmetic
 * relies on.
 */
#include "engine/sound/memory_file.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/files.h"
#include "engine/base/forbidden.h"

MemoryFile::~MemoryFile() { Free(); }

int MemoryFile::Load(const char* path, std::uint32_t size, std::uint32_t offset) {
    if (!path || !*path) return 0;
    // The old contents go before the file is opened, so a later failure leaves the object empty; a
    // null or empty path returns earlier and keeps them.
    Free();
    std::unique_ptr<plat::File> file = plat::Files().Open(path, plat::FileMode::Read);
    if (!file) return 0;
    const auto length = static_cast<std::int64_t>(file->Size());
    if (static_cast<std::int64_t>(offset) > length) return 0;
    if (size == 0) {
        const std::int64_t rest = length - offset;
        if (rest > 0x7FFFFFFF) return 0;
        size = static_cast<std::uint32_t>(rest);
    }
    // The size limit keeps positions within the signed 32-bit m_position. For a 1000-byte file and
    // offset 200, size 0 has become 800 here, while a request for 801 is refused.
    if (static_cast<std::int64_t>(offset) + size > length || size > 0x7FFFFFFF) return 0;
    // One spare byte so that an empty range still has a block.
    m_data = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size) + 1];
    if (!m_data) return 0;
    if (!file->Seek(offset) || file->Read(m_data, size) != size) {
        Free();
        return 0;
    }
    m_size = size;
    m_position = 0;
    return 1;
}

int MemoryFile::Free() {
    delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    return 1;
}

std::size_t MemoryFile::ReadCallback(void* ptr, std::size_t itemSize, std::size_t count, void* source) {
    auto* self = static_cast<MemoryFile*>(source);
    if (!ptr || !self || itemSize == 0 || !self->m_data) return 0;
    // Only whole items are copied, as with fread: with 10 bytes left, itemSize 4 and count 5, two
    // items are returned and the position moves by 8.
    const std::size_t left = self->m_size - static_cast<std::uint32_t>(self->m_position);
    std::size_t n = left / itemSize;
    if (n > count) n = count;
    std::memcpy(ptr, self->m_data + self->m_position, n * itemSize);
    self->m_position += static_cast<std::int32_t>(n * itemSize);
    return n;
}

int MemoryFile::SeekCallback(void* source, std::int64_t offset, int whence) {
    auto* self = static_cast<MemoryFile*>(source);
    if (!self) return -1;
    std::int64_t p;
    switch (whence) {
        case 0: p = offset; break;
        case 1: p = self->m_position + offset; break;
        case 2: p = static_cast<std::int64_t>(self->m_size) + offset; break;
        default: return -1;
    }
    // A target outside the range fails but still moves the position to the nearer end. With size
    // 100 and position 90, a relative seek of 20 gives 110, so the position becomes 100 and the
    // result -1; exactly 100 succeeds.
    if (p > static_cast<std::int64_t>(self->m_size)) {
        self->m_position = static_cast<std::int32_t>(self->m_size);
        return -1;
    }
    if (p < 0) {
        self->m_position = 0;
        return -1;
    }
    self->m_position = static_cast<std::int32_t>(p);
    return 0;
}

int MemoryFile::CloseCallback(void* source) {
    if (!source) return -1;
    static_cast<MemoryFile*>(source)->Free();
    return 0;
}

long MemoryFile::TellCallback(void* source) {
    if (!source) return -1;
    return static_cast<MemoryFile*>(source)->m_position;
}

plat::OggCallbacks MemoryFile::Callbacks() {
    plat::OggCallbacks c;
    c.read = ReadCallback;
    c.seek = SeekCallback;
    c.close = CloseCallback;
    c.tell = TellCallback;
    return c;
}
