// Fuzz entry for the file macros: "_filemacro" parsed whole (and from an offset with a
// bound), then every entry looked up.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "scenario/script/file_macro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzz::WriteInput("script/_filemacro.txt", data, size);
    FileMacroList macros;
    macros.Parse(path, 0, 0);
    for (std::int32_t i = 0; i < macros.m_count; ++i) {
        macros.IndexOf(macros.m_entries[static_cast<std::size_t>(i)].m_name);
        macros.ValueOf(i);
    }
    macros.IndexOf("fm_");
    macros.ValueOf(macros.m_count);
    if (size > 2) macros.Parse(path, data[0] & 7, static_cast<std::uint32_t>(size - (data[0] & 7)) / 2);
    return 0;
}
