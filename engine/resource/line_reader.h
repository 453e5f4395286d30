#pragma once
// Reads definition text one line at a time from a file region, as fgets would, but a
// line longer than the buffer is cut and its rest skipped, so a fragment of a long line
// is never taken for a line of its own (a header, say). Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files.h"

class LineReader {
public:
    // size 0 reads to the end of the file.
    bool Open(const char* path, std::uint32_t offset, std::uint32_t size);
    // Back to the start of the region.
    bool Rewind();
    // The next line with its newline, cut to lineSize - 1 bytes; false at the end.
    bool ReadLine(char* line, std::size_t lineSize);

private:
    bool Fill();

    std::unique_ptr<plat::File> m_file;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
    std::uint64_t m_position = 0;  // file position of m_buffer[m_length]
    char m_buffer[8192];
    std::size_t m_length = 0;
    std::size_t m_next = 0;
};
