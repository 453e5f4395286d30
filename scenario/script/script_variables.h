#pragma once
// The banks that scripts read and write; $sys holds the player's settings. Main thread
// only. Results: 1 success, 0 failure, unless said otherwise.
#include <cstdint>

#include "engine/resource/string_list.h"
#include "platform/types.h"

// Operand kinds of the script commands.
enum ScriptOperandKind : std::uint8_t {
    OPERAND_LITERAL = 0,
    OPERAND_TMP = 1,
    OPERAND_GLO = 2,
    OPERAND_MAP = 3,
    OPERAND_STA = 4,
    OPERAND_SYS = 5,
    OPERAND_HSC = 6,
    OPERAND_CGV = 7,
};

// $sys byte that tells a script whether its last save or load (64:100, 64:101)
// succeeded: 1, or 0 when the file could not be written or read.
constexpr int SYS_SAVE_RESULT = 106;

class ScriptVariables {
public:
    static constexpr std::int32_t SCRIPT_COUNT = 2000;
    static constexpr std::int32_t RECORDS_PER_SCRIPT = 4096;

    ScriptVariables();
    virtual ~ScriptVariables();
    ScriptVariables(const ScriptVariables&) = delete;
    ScriptVariables& operator=(const ScriptVariables&) = delete;

    void ClearAll();
    // 1: every $map byte = 1; 2: $tmp, $glo and $map zeroed; others nothing.
    void ClearBanks(std::uint32_t mode);

    // The byte, the literal itself for kind 0, or -1 out of range.
    std::int32_t Get(std::uint32_t kind, std::int32_t index) const;
    // Stores the value clamped to 0..255; 0 for literals and out of range.
    std::uint32_t Set(std::uint32_t kind, std::int32_t index, std::int32_t value);
    std::uint32_t Compare(std::uint32_t op, std::uint32_t kindA, std::int32_t indexA, std::uint32_t kindB,
                          std::int32_t indexB) const;
    std::uint32_t Apply(std::uint32_t op, std::uint32_t kindA, std::int32_t indexA, std::uint32_t kindB,
                        std::int32_t indexB);

    void SetString(std::uint32_t reg, const char* text);

    // Bits outside the bitmap (script number above 1999, or past the last row) are
    // unread and are never written.
    std::uint32_t IsRead(std::uint32_t scriptNumber, std::uint32_t record) const;
    void SetRead(std::uint32_t scriptNumber, std::uint32_t record);

    // Sections HCG and HSC of "_var": line i names CG i and scene i. Lines past the
    // size of their bank name nothing.
    void LoadNameLists();
    void FreeNameLists();
    std::uint32_t SetCgFlag(const char* name);
    std::uint32_t ClearCgFlag(const char* name);
    std::uint32_t SetSceneFlag(const char* name);
    std::uint32_t ClearSceneFlag(const char* name);
    std::uint32_t IsCgSeen(const char* name) const;
    std::uint32_t IsSceneSeen(const char* name) const;
    std::int32_t CgPercent() const;
    void UnlockAll();
    void LockAll();

    // "$" + bank + three digits, such as "$map012"; -1 when not such a name.
    std::int32_t GetByName(const char* name) const;

    plat::LocalTime m_saveTime{};
    char m_stringRegister[2][64] = {};
    std::uint8_t m_tmp[256] = {};
    std::uint8_t m_glo[256] = {};
    std::uint8_t m_map[100] = {};
    std::uint8_t m_sta[256] = {};
    std::uint8_t m_sys[256] = {};
    std::uint8_t m_hsc[2000] = {};
    std::uint8_t m_cgv[3000] = {};
    std::uint8_t m_readText[SCRIPT_COUNT * RECORDS_PER_SCRIPT / 8] = {};
    StringList m_hcgList;
    StringList m_hscList;

private:
    // The flag index a listed name selects, or -1 when the name is not listed in the bank.
    int CgIndex(const char* name) const;
    int SceneIndex(const char* name) const;
    std::int32_t CgCount() const;
    // The byte an operand names, or null when out of range.
    std::uint8_t* Slot(std::uint32_t kind, std::int32_t index);
    const std::uint8_t* Slot(std::uint32_t kind, std::int32_t index) const;
};
