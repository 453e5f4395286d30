// Fuzz entry for the definition-file reader: IniFile over a whole file, with every getter,
// for fixed keys and for the section and key named by the file's own first two lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/resource/ini_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzz::WriteInput("script/_fuzz.txt", data, size);
    const std::string text = fuzz::Text(data, size, 512);
    const std::size_t cut = text.find('\n');
    const std::string section = text.substr(0, cut);
    const std::string key =
        cut == std::string::npos ? "" : text.substr(cut + 1, text.find('\n', cut + 1) - cut - 1);
    IniFile ini;
    if (!ini.Open(path, size & 3, (size >> 2) & 0xFF)) return 0;
    char value[260];
    std::int32_t i = 0;
    std::uint8_t b = 0;
    std::uint16_t w = 0;
    std::uint32_t u = 0;
    for (const auto& [s, k] : {std::pair<std::string, std::string>{"GAMESYSTEM", "GAME_TITLE"},
                               {"SYSTEM", "SYS_DEF_TEXTSPEED"},
                               {section, key}}) {
        ini.GetString(s.c_str(), k.c_str(), value, sizeof value);
        ini.GetString(s.c_str(), k.c_str(), value, 3);
        ini.GetInt(s.c_str(), k.c_str(), &i);
        ini.GetU8(s.c_str(), k.c_str(), &b);
        ini.GetU16(s.c_str(), k.c_str(), &w);
        ini.GetBool(s.c_str(), k.c_str(), &u);
        ini.GetHex(s.c_str(), k.c_str(), &u);
    }
    return 0;
}
