// Fuzz entry for the section-list reader: StringList over a whole definition entry, for
// the section named by the entry's first line, then every lookup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/resource/string_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("script/_fuzz.txt", data, size);
    const std::string text = fuzz::Text(data, size, 260);
    // The section of the first header line, when the entry starts with one.
    std::string first = text.substr(0, text.find_first_of("\r\n"));
    if (!first.empty() && first[0] == '[') first = first.substr(1, first.find(']') - 1);
    StringList list;
    for (const std::string& section : {first, std::string("VULGARWORD")}) {
        if (!list.LoadSection("_fuzz", section.c_str())) continue;
        char line[1024];
        for (int i = -1; i <= list.m_count; ++i) list.Get(i, line, i & 1 ? sizeof line : 2);
        if (list.m_count > 0 && list.Get(list.m_count - 1, line)) list.IndexOf(line);
    }
    return 0;
}
