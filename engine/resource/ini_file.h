#pragma once
// Reader of a definition text by section and key. Every lookup reopens the file and
// scans from the start of the text, so the file may change between lookups.
// Main thread only. Results: 1 found, 0 not found (targets then untouched).
#include <cstddef>
#include <cstdint>

class IniFile {
public:
    IniFile() = default;
    virtual ~IniFile() = default;

    // startOffset and size give the text's place inside an archive; size 0 reads to the
    // end (a loose file). 0 when the file does not exist.
    int Open(const char* path, std::uint32_t startOffset, std::uint32_t size = 0);
    int GetString(const char* section, const char* key, char* out, std::size_t outSize);
    int GetInt(const char* section, const char* key, std::int32_t* out);
    int GetU8(const char* section, const char* key, std::uint8_t* out);
    int GetU16(const char* section, const char* key, std::uint16_t* out);
    int GetBool(const char* section, const char* key, std::uint32_t* out);
    int GetHex(const char* section, const char* key, std::uint32_t* out);

    char m_path[260] = {};
    std::uint32_t m_startOffset = 0;
    std::uint32_t m_size = 0;
};

class LineReader;
// Reads lines of up to lineSize - 1 bytes until the header [section]; at most 10000
// lines, after which the caller goes on from where the search stopped. 0 at the end.
int FindSectionHeader(LineReader& reader, const char* section, char* line, std::size_t lineSize);
// The name of a header line (trimmed), or null when the line is no header. In place.
const char* SectionName(char* line);
