/*
 * Serves lines from a byte region of a file through an 8192-byte buffer. Open fixes the region and
 * rewinds. ReadLine takes bytes from the buffer and calls Fill when it runs dry; Fill stops at the
 * region's end, so a neighbouring archive entry is never read.
 */
#include "engine/resource/line_reader.h"

#include <cstring>

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

bool LineReader::Open(const char* path, std::uint32_t offset, std::uint32_t size) {
    m_file = plat::Files().Open(path, plat::FileMode::Read);
    if (!m_file) return false;
    const std::uint64_t total = m_file->Size();
    // An offset past the end gives an empty region, so the first ReadLine returns false.
    m_start = offset < total ? offset : total;
    m_end = size == 0 ? total : m_start + size;
    if (m_end > total) m_end = total;
    return Rewind();
}

bool LineReader::Rewind() {
    if (!m_file) return false;
    m_position = m_start;
    m_length = m_next = 0;
    return m_file->Seek(m_start);
}

bool LineReader::Fill() {
    if (m_position >= m_end) return false;
    std::uint64_t want = m_end - m_position;
    if (want > sizeof m_buffer) want = sizeof m_buffer;
    m_length = m_file->Read(m_buffer, static_cast<std::size_t>(want));
    m_next = 0;
    m_position += m_length;
    return m_length > 0;
}

bool LineReader::ReadLine(char* line, std::size_t lineSize) {
    if (!m_file || lineSize == 0) return false;
    std::size_t n = 0;
    bool any = false;
    for (;;) {
        if (m_next >= m_length && !Fill()) break;
        char c = m_buffer[m_next++];
        any = true;
        // A NUL would end the text early for every later step; it reads as a blank.
        if (c == 0) c = ' ';
        // With lineSize 4, "abcdef" is stored as "abc"; the rest is still consumed up to the
        // newline.
        if (n + 1 < lineSize) line[n++] = c;
        if (c == '\n') break;
    }
    line[n] = 0;
    return any;
}
