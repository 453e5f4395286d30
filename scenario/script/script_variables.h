#pragma once
// The banks that scripts read and write; $sys holds the player's settings.
// (Operations join here with the script runtime.)
#include <cstdint>

#include "platform/types.h"

class ScriptVariables {
public:
    ScriptVariables() = default;
    virtual ~ScriptVariables() = default;
    ScriptVariables(const ScriptVariables&) = delete;
    ScriptVariables& operator=(const ScriptVariables&) = delete;

    plat::LocalTime m_saveTime{};
    char m_stringRegister[2][64] = {};
    std::uint8_t m_tmp[256] = {};
    std::uint8_t m_glo[256] = {};
    std::uint8_t m_map[100] = {};
    std::uint8_t m_sta[256] = {};
    std::uint8_t m_sys[256] = {};
    std::uint8_t m_hsc[2000] = {};
    std::uint8_t m_cgv[3000] = {};
    std::uint8_t m_readText[2000 * 512] = {};
};
