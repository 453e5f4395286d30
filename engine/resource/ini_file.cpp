/*
 * Looks up one value at a time in a definition text of [section] headers and key=value lines. Open
 * only stores the path and region; each getter goes through GetString, which opens its own
 * LineReader, lets FindSectionHeader move it just past the wanted header, then reads on until the
 * key or the next header. The numeric getters convert a local copy of the text, so their target is
 * written only when the key was found.
 */
#include "engine/resource/ini_file.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/path.h"
#include "engine/base/text_field.h"
#include "engine/resource/line_reader.h"
#include "platform/debug.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {
constexpr int kLineLimit = 10000;
}

// Cuts the line at the first "]", so "[ab]cd" gives "ab"; with no "]" the whole rest of the line
// is the name. The result points into line, which must outlive it.
const char* SectionName(char* line) {
    if (line[0] != '[') return nullptr;
    char* name = line + 1;
    // "]" may be the second byte of a double-byte character: step by characters.
    for (char* p = name; *p; p += IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1) {
        if (*p == ']') {
            *p = 0;
            break;
        }
    }
    TrimLine(name);
    return name;
}

int FindSectionHeader(LineReader& reader, const char* section, char* line, std::size_t lineSize) {
    for (int i = 0; i < kLineLimit; ++i) {
        if (!reader.ReadLine(line, lineSize)) return 0;
        TrimLine(line);
        const char* name = SectionName(line);
        if (name && std::strcmp(name, section) == 0) return 1;
    }
    return 1;
}

int IniFile::Open(const char* path, std::uint32_t startOffset, std::uint32_t size) {
    // A cut path would name another file.
    if (!FileExists(path) || std::strlen(path) >= sizeof m_path)
        return plat::ReportFailure(path, "cannot be opened"), 0;
    CopyCharsBounded(m_path, sizeof m_path, path);
    m_startOffset = startOffset;
    m_size = size;
    return 1;
}

int IniFile::GetString(const char* section, const char* key, char* out, std::size_t outSize) {
    if (!section || !key || !out || outSize == 0) return 0;
    LineReader reader;
    if (!reader.Open(m_path, m_startOffset, m_size)) return 0;
    // Clearing comes after the file opens, so a missing section or key leaves an empty string
    // here.
    std::memset(out, 0, outSize);
    char line[1024];
    if (!FindSectionHeader(reader, section, line, sizeof line)) return 0;
    char field[1024];
    for (int i = 0; i < kLineLimit; ++i) {
        if (!reader.ReadLine(line, sizeof line)) return 0;
        TrimLine(line);
        // The next header ends the section; without this stop a key of a later section would be
        // returned.
        if (line[0] == '[') return 0;
        GetField(line, 0, '=', field, sizeof field);
        if (std::strcmp(field, key) == 0) {
            GetField(line, 1, '=', field, sizeof field);
            CopyCharsBounded(out, outSize, field);
            return 1;
        }
    }
    return 0;
}

int IniFile::GetInt(const char* section, const char* key, std::int32_t* out) {
    char value[260];
    if (!GetString(section, key, value, sizeof value)) return 0;
    *out = AtoiSaturated(value);
    return 1;
}

// Keeps the low 8 bits: 300 gives 44 and -1 gives 255.
int IniFile::GetU8(const char* section, const char* key, std::uint8_t* out) {
    char value[260];
    if (!GetString(section, key, value, sizeof value)) return 0;
    *out = static_cast<std::uint8_t>(AtoiSaturated(value));
    return 1;
}

int IniFile::GetU16(const char* section, const char* key, std::uint16_t* out) {
    char value[260];
    if (!GetString(section, key, value, sizeof value)) return 0;
    *out = static_cast<std::uint16_t>(AtoiSaturated(value));
    return 1;
}

int IniFile::GetBool(const char* section, const char* key, std::uint32_t* out) {
    char value[260];
    if (!GetString(section, key, value, sizeof value)) return 0;
    *out = AtoiSaturated(value) != 0 ? 1 : 0;
    return 1;
}

// Each character shifts the sum by four bits, so "1F" gives 1 * 16 + 15 = 31. A character that is
// no hex digit counts as 0 but still shifts, and beyond eight characters the first ones drop out.
int IniFile::GetHex(const char* section, const char* key, std::uint32_t* out) {
    char value[260];
    if (!GetString(section, key, value, sizeof value)) return 0;
    std::uint32_t v = 0;
    for (const char* p = value; *p; ++p) {
        std::uint32_t digit = 0;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<std::uint32_t>(*p - '0');
        else if (*p >= 'A' && *p <= 'F')
            digit = static_cast<std::uint32_t>(*p - 'A' + 10);
        else if (*p >= 'a' && *p <= 'f')
            digit = static_cast<std::uint32_t>(*p - 'a' + 10);
        v = (v << 4) + digit;
    }
    *out = v;
    return 1;
}
