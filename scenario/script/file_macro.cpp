/*
 * Reads macro definitions out of a text section and answers lookups of a name by index, then of
 * the value by that index. Parse scans the text twice through ScanMacros: the first pass only
 * counts the macro lines, the second fills a list of that size, which replaces the old one at the
 * end. A line refused by FileMacro::Set still takes up an index, as an empty entry. IndexOf
 * applies the same prefix test and case rule as the scan.
 */
#include "scenario/script/file_macro.h"

#include <cstring>

#include "engine/base/text_field.h"
#include "engine/resource/line_reader.h"
#include "platform/debug.h"

#include "engine/base/forbidden.h"

namespace {

unsigned char AsciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// ASCII case is ignored; the second byte of a double-byte character must match exactly,
// since it may lie in the ASCII letter range.
bool EqualsIgnoreCase(const char* a, const char* b, std::size_t limit = static_cast<std::size_t>(-1)) {
    std::size_t i = 0;
    for (; i < limit; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (AsciiLower(ca) != AsciiLower(cb)) return false;
        if (ca == 0) return true;
        if (IsSjisLeadByte(ca)) {
            // The limit counts bytes, so it can fall between the two halves of a character; the
            // halves compared so far then decide.
            if (++i >= limit) return true;
            if (a[i] != b[i]) return false;
            // A lead byte cut off by the terminator ends the comparison here; going on would read
            // past the end of both strings.
            if (a[i] == 0) return true;
        }
    }
    return true;
}

bool HasMacroPrefix(const char* name) { return std::strlen(name) >= 3 && EqualsIgnoreCase(name, "fm_", 3); }

// The name and value of a macro line, or false for a line that is not one.
bool SplitMacroLine(const char* line, char* name, std::size_t nameSize, char* value, std::size_t valueSize) {
    // Exactly one "=" is required, so "fm_a=x=y" is dropped whole rather than cut to "x".
    if (CountChar(line, '=') != 1) return false;
    GetField(line, 0, '=', name, nameSize);
    GetField(line, 1, '=', value, valueSize);
    return name[0] != 0 && value[0] != 0 && HasMacroPrefix(name);
}

constexpr std::size_t kLineSize = 1024;

// Calls take(name, value) for each macro line of the section, in order; the count.
template <typename Take>
std::int32_t ScanMacros(LineReader& reader, Take take) {
    char line[kLineSize];
    char name[kLineSize];
    char value[kLineSize];
    bool inSection = false;
    std::int32_t count = 0;
    while (reader.ReadLine(line, sizeof line)) {
        TrimLine(line);
        if (EqualsIgnoreCase(line, "[FILEMACRO]")) {
            inSection = true;
            continue;
        }
        // Ends the scan even when the section has not been opened yet, which gives a count of 0.
        if (EqualsIgnoreCase(line, "[END]")) break;
        if (!inSection || !SplitMacroLine(line, name, sizeof name, value, sizeof value)) continue;
        take(count, name, value);
        ++count;
    }
    return count;
}

}  // namespace

void FileMacro::FreeValue() {
    m_value.reset();
    m_valueSize = 0;
}

void FileMacro::Clear() {
    std::memset(m_name, 0, sizeof m_name);
    FreeValue();
}

std::uint32_t FileMacro::Set(const char* name, const char* value) {
    if (!name || !value || name[0] == 0 || value[0] == 0) return 0;
    const std::size_t nameLength = std::strlen(name);
    if (nameLength >= kFileMacroNameSize) return 0;
    // Runs after the checks, so a refused call keeps the old content. It wipes both fields, so
    // name and value must not point into this entry; the zeroed name also supplies the terminator
    // for the copy below.
    Clear();
    std::memcpy(m_name, name, nameLength);
    const std::size_t length = std::strlen(value);
    // Lengths 4 and 5 both give 6, leaving at least one zero byte after the text.
    const std::size_t size = (length + 2) & ~static_cast<std::size_t>(1);
    m_value = std::make_unique<char[]>(size);  // zero-filled
    std::memcpy(m_value.get(), value, length);
    m_valueSize = static_cast<std::uint32_t>(size);
    return 1;
}

std::uint32_t FileMacroList::Parse(const char* path, std::uint32_t offset, std::uint32_t size) {
    if (!path || path[0] == 0) return 0;
    LineReader reader;
    if (!reader.Open(path, offset, size)) return plat::ReportFailure(path, "cannot be opened"), 0;
    const std::int32_t count = ScanMacros(reader, [](std::int32_t, const char*, const char*) {});
    // Like the failures above, this leaves the previous list in place.
    if (count == 0) return 0;
    if (!reader.Rewind()) return 0;
    std::vector<FileMacro> entries(static_cast<std::size_t>(count));
    // The text is read twice; entries beyond the first count are never stored.
    ScanMacros(reader, [&entries](std::int32_t i, const char* name, const char* value) {
        if (i < static_cast<std::int32_t>(entries.size()))
            entries[static_cast<std::size_t>(i)].Set(name, value);
    });
    m_entries = std::move(entries);
    m_count = count;
    return 1;
}

void FileMacroList::Clear() {
    for (FileMacro& entry : m_entries) entry.FreeValue();
    m_entries.clear();
    m_count = 0;
}

std::int32_t FileMacroList::IndexOf(const char* name) const {
    if (!name || !HasMacroPrefix(name)) return -1;
    for (std::int32_t i = 0; i < m_count && i < static_cast<std::int32_t>(m_entries.size()); ++i) {
        const FileMacro& entry = m_entries[static_cast<std::size_t>(i)];
        // An entry left empty, for example by a name of 16 bytes or more, is passed over here.
        if (entry.m_name[0] != 0 && EqualsIgnoreCase(entry.m_name, name)) return i;
    }
    return -1;
}

// The pointer belongs to the entry and lasts until its value is replaced or freed.
const char* FileMacroList::ValueOf(std::int32_t index) const {
    if (index < 0 || index >= m_count || index >= static_cast<std::int32_t>(m_entries.size())) return nullptr;
    return m_entries[static_cast<std::size_t>(index)].Value();
}
