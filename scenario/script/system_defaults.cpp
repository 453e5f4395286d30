/*
 * Fills $sys from the SYSTEM section of "_system" and passes the text and auto speeds between that
 * bank and the message text box. The speeds go from the box to the bank first, then the keys may
 * replace them, and ApplyTextSpeeds sends the resulting bytes back. The file is opened in Engine's
 * m_system and left open; the album and backlog screens read their own sections from the same
 * object.
 */
#include "scenario/script/system_defaults.h"

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/resource/file_locator.h"
#include "engine/resource/ini_file.h"
#include "engine/base/forbidden.h"

namespace {

// sys indexes m_sys without a check, so it must stay within 0 to 255.
struct ByteKey {
    const char* key;
    int sys;
};

// Decimal 8-bit keys and the $sys byte each sets; a missing key leaves its byte.
const ByteKey kByteKeys[] = {
    {"SYS_DEF_GRAPHIC", 10},       {"SYS_DEF_R_CLICK", 60},        {"SYS_DEF_BWHEEL", 61},
    {"SYS_DEF_TEXTSPEED", 20},     {"SYS_DEF_AUTOSPEED", 30},      {"SYS_DEF_VULGAR_WORD", 28},
    {"SYS_DEF_SKIP", 40},          {"SYS_DEF_S_SKIP", 41},         {"SYS_DEF_E_SKIP", 42},
    {"SYS_DEF_H_SKIP", 43},        {"SYS_DEF_V_SKIP", 44},         {"SYS_DEF_FINISH_EFFECT", 11},
    {"SYS_DEF_VOICE_CUT", 164},    {"SYS_DEF_AUTO_VOICE_CUT", 33}, {"SYS_DEF_READ_TEXT_COLOR", 29},
    {"SYS_DEF_SELECT_EFFECT", 70},
};

}  // namespace

std::uint32_t LoadSystemDefaults(Engine& e) {
    std::uint8_t* sys = e.m_vars.m_sys;
    // 1.
    sys[20] = e.m_textBox.m_textSpeed;
    sys[30] = e.m_textBox.m_autoSpeed;
    sys[104] = 1;
    // 2.
    FileLocator& locator = e.m_locator;
    IniFile& ini = e.m_system;
    // Bytes 20, 30 and 104 are already set when either failure returns 0.
    if (!locator.Find("_system", RES_SCRIPT, 1)) return 0;
    if (!ini.Open(locator.m_resultPath, locator.m_resultOffset, locator.m_resultSize)) return 0;
    const char* section = "SYSTEM";
    // 3.
    for (const ByteKey& k : kByteKeys) ini.GetU8(section, k.key, &sys[k.sys]);
    // 4. A field that does not exist keeps the value of the one before it.
    char text[128] = {};
    // The value "80,60" gives bytes 155 to 158 the percentages 80, 60, 60, 60, since percent is
    // carried from field to field.
    ini.GetString(section, "SYS_DEF_SOUND_VOLUME", text, sizeof text);
    std::int32_t percent = 0;
    for (int field = 0; field < 4; ++field) {
        GetFieldInt(text, field, ',', &percent);
        sys[155 + field] = static_cast<std::uint8_t>(percent);
        e.SetDefaultSoundVolume(field, percent);
    }
    // 5.
    for (int i = 170; i <= 175; ++i) sys[i] = 1;
    // 6.
    std::uint32_t stat = 0x11223344;
    ini.GetHex(section, "SYS_DEF_WINDOW_STAT", &stat);
    // Highest byte first: 0x11223344 puts 0x11 in byte 50 and 0x44 in byte 53.
    sys[50] = static_cast<std::uint8_t>(stat >> 24);
    sys[51] = static_cast<std::uint8_t>(stat >> 16);
    sys[52] = static_cast<std::uint8_t>(stat >> 8);
    sys[53] = static_cast<std::uint8_t>(stat);
    // 7.
    ini.GetU8(section, "SYS_DEF_WINDOW_BASE_DRAW", &sys[55]);
    // 8. A missing field leaves its byte.
    char confirm[128] = {};
    ini.GetString(section, "SYS_DEF_MES_CONFIRM", confirm, sizeof confirm);
    for (int field = 0; field < 4; ++field) GetFieldU8(confirm, field, ',', &sys[120 + field]);
    return 1;
}

// Call it after the last change to bytes 20 and 30, or the box keeps the older speeds.
void ApplyTextSpeeds(Engine& e) {
    e.m_textBox.SetTextSpeed(e.m_vars.m_sys[20]);
    e.m_textBox.SetAutoSpeed(e.m_vars.m_sys[30]);
    e.m_vars.m_sys[104] = 1;
}
