#pragma once
// File macros: short names ("fm_...") for pictures built from several pictures, read
// once at start-up from the definition text "_filemacro". A value is a "/"-separated
// list of picture names drawn one over the other. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr std::size_t kFileMacroNameSize = 16;

class FileMacro {
public:
    FileMacro() = default;
    virtual ~FileMacro() = default;
    FileMacro(FileMacro&&) = default;
    FileMacro& operator=(FileMacro&&) = default;

    void Clear();
    void FreeValue();
    // 0 and the entry unchanged for a missing or empty name or value, or a name longer
    // than 15 bytes.
    std::uint32_t Set(const char* name, const char* value);
    // The value, or "" for an empty entry.
    const char* Value() const { return m_value ? m_value.get() : ""; }

    char m_name[kFileMacroNameSize] = {};
    std::unique_ptr<char[]> m_value;
    std::uint32_t m_valueSize = 0;  // length + 1, rounded up to even
};

class FileMacroList {
public:
    FileMacroList() = default;
    virtual ~FileMacroList() { Clear(); }
    FileMacroList(const FileMacroList&) = delete;
    FileMacroList& operator=(const FileMacroList&) = delete;

    // 1 when at least one macro was found. Reads the text from offset; size bounds it
    // to its archive entry (0: to the end of the file).
    std::uint32_t Parse(const char* path, std::uint32_t offset, std::uint32_t size = 0);
    void Clear();
    // -1 for a name that is not "fm_..." (without looking further) or not defined;
    // else the first entry of that name, ASCII case ignored.
    std::int32_t IndexOf(const char* name) const;
    // The value of entry index, or null for an index outside the list.
    const char* ValueOf(std::int32_t index) const;

    std::vector<FileMacro> m_entries;
    std::int32_t m_count = 0;
};
