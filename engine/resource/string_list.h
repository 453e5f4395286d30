#pragma once
// Every line of one section of a definition entry, trimmed (empty lines included).
// Main thread only.
#include <cstddef>
#include <cstdint>

class StringList {
public:
    StringList() = default;
    virtual ~StringList();
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    // 1 loaded; 0 when the entry or section is missing, empty, or not followed by
    // another header (list sections end at the next header, such as "[END]").
    int LoadSection(const char* entryName, const char* section);
    // Index of the first line equal to text; -1 when none.
    int IndexOf(const char* text) const;
    // 1 and the line copied (cut to outSize - 1); 0 outside 0..count-1.
    int Get(int index, char* out, std::size_t outSize = 1024) const;
    void Free();

    char** m_lines = nullptr;
    std::int32_t m_count = 0;
};
