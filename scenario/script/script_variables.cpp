/*
 * Stores the script's variables as banks of bytes, along with two string registers and one read
 * bit per script record. Operand access by kind and index passes through Slot, which checks the
 * range, so Get, Set, Compare and Apply share the same limits. Picture and scene flags can also be
 * reached by name: the name lists turn a name into an index into the matching bank, so they must
 * be loaded before such lookups can find anything. Stored values stay within 0 to 255, which
 * leaves -1 free to report an invalid operand.
 */
#include "scenario/script/script_variables.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/text_field.h"
#include "engine/base/forbidden.h"

namespace {

// A kind without a bank gets 0, so no index passes the range check in Slot.
std::int32_t Bound(std::uint32_t kind) {
    switch (kind) {
        case OPERAND_TMP:
        case OPERAND_GLO:
        case OPERAND_STA:
        case OPERAND_SYS:
            return 256;
        case OPERAND_MAP:
            return 100;
        // As an operand $cgv reaches 0..1999 only; the name lookups reach all 3000.
        case OPERAND_HSC:
        case OPERAND_CGV:
            return 2000;
        default:
            return 0;
    }
}

// Only the text is lowered, so the prefix must be given in lower case. A text that ends early
// mismatches at its zero and is not read further.
bool PrefixIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char a = *text, b = *prefix;
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Results saturate and do not wrap: 250 + 10 is stored as 255, and 3 - 5 as 0.
std::uint8_t Clamp(std::int32_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

ScriptVariables::ScriptVariables() { ClearAll(); }

ScriptVariables::~ScriptVariables() {
    FreeNameLists();
    ClearAll();
}

// Also wipes the read bits and the seen flags, so it stands for a completely fresh state, unlike
// ClearBanks.
void ScriptVariables::ClearAll() {
    m_saveTime = plat::LocalTime{};
    std::memset(m_stringRegister, 0, sizeof m_stringRegister);
    std::memset(m_tmp, 0, sizeof m_tmp);
    std::memset(m_glo, 0, sizeof m_glo);
    std::memset(m_map, 0, sizeof m_map);
    std::memset(m_sta, 0, sizeof m_sta);
    std::memset(m_sys, 0, sizeof m_sys);
    std::memset(m_hsc, 0, sizeof m_hsc);
    std::memset(m_cgv, 0, sizeof m_cgv);
    std::memset(m_readText, 0, sizeof m_readText);
    // A first start without a system file runs the display test.
    m_sys[7] = 1;
}

// Mode 1 sets the whole map bank to 1 and touches nothing else. Mode 2 zeroes the tmp, glo and map
// banks. Other modes do nothing, and the sta, sys, hsc and cgv banks are kept in both.
void ScriptVariables::ClearBanks(std::uint32_t mode) {
    if (mode == 1) {
        std::memset(m_map, 1, sizeof m_map);
    } else if (mode == 2) {
        std::memset(m_tmp, 0, sizeof m_tmp);
        std::memset(m_glo, 0, sizeof m_glo);
        std::memset(m_map, 0, sizeof m_map);
    }
}

const std::uint8_t* ScriptVariables::Slot(std::uint32_t kind, std::int32_t index) const {
    if (index < 0 || index >= Bound(kind)) return nullptr;
    switch (kind) {
        case OPERAND_TMP:
            return m_tmp + index;
        case OPERAND_GLO:
            return m_glo + index;
        case OPERAND_MAP:
            return m_map + index;
        case OPERAND_STA:
            return m_sta + index;
        case OPERAND_SYS:
            return m_sys + index;
        case OPERAND_HSC:
            return m_hsc + index;
        case OPERAND_CGV:
            return m_cgv + index;
        default:
            return nullptr;
    }
}

std::uint8_t* ScriptVariables::Slot(std::uint32_t kind, std::int32_t index) {
    // Reuses the const lookup so the range check exists once; casting const away is valid because
    // this object is not const here.
    return const_cast<std::uint8_t*>(static_cast<const ScriptVariables*>(this)->Slot(kind, index));
}

// A literal carries its value in the index, so it is returned without a range check.
std::int32_t ScriptVariables::Get(std::uint32_t kind, std::int32_t index) const {
    if (kind == OPERAND_LITERAL) return index;
    const std::uint8_t* p = Slot(kind, index);
    return p ? *p : -1;
}

std::uint32_t ScriptVariables::Set(std::uint32_t kind, std::int32_t index, std::int32_t value) {
    std::uint8_t* p = Slot(kind, index);
    if (p == nullptr) return 0;
    *p = Clamp(value);
    return 1;
}

// Returns 0 both for a false comparison and for an invalid one, so a caller cannot tell them
// apart. The left side must be a variable, and a literal -1 on the right counts as invalid.
std::uint32_t ScriptVariables::Compare(std::uint32_t op, std::uint32_t kindA, std::int32_t indexA,
                                       std::uint32_t kindB, std::int32_t indexB) const {
    const std::int32_t a = Get(kindA, indexA);
    const std::int32_t b = Get(kindB, indexB);
    if (a == -1 || b == -1 || kindA == OPERAND_LITERAL || op > 5) return 0;
    switch (op) {
        case 0:
            return a == b;
        case 1:
            return a != b;
        case 2:
            return a > b;
        case 3:
            return a < b;
        case 4:
            return a >= b;
        default:
            return a <= b;
    }
}

// The result is computed at full width and clamped only when stored: 200 * 2 gives 400 and is
// stored as 255. An unknown operation writes the old value back and still returns 1.
std::uint32_t ScriptVariables::Apply(std::uint32_t op, std::uint32_t kindA, std::int32_t indexA,
                                     std::uint32_t kindB, std::int32_t indexB) {
    const std::int32_t a = Get(kindA, indexA);
    const std::int32_t b = Get(kindB, indexB);
    if (a == -1 || b == -1 || kindA == OPERAND_LITERAL) return 0;
    std::int32_t r = a;
    switch (op) {
        case 0:
            r = b;
            break;
        case 1:
            r = a + b;
            break;
        case 2:
            r = a - b;
            break;
        case 3:
            r = a * b;
            break;
        case 4:
            // Division by zero yields 0 here and for the remainder below, so a script cannot bring
            // the program down with it.
            r = b == 0 ? 0 : a / b;
            break;
        case 5:
            r = b == 0 ? 0 : a % b;
            break;
        default:
            break;
    }
    Set(kindA, indexA, r);
    return 1;
}

void ScriptVariables::SetString(std::uint32_t reg, const char* text) {
    if (reg > 1) return;
    char* out = m_stringRegister[reg];
    // Cleared before the copy, so null leaves an empty string and the copy below needs no
    // terminator of its own. The text must not be this same register, since it would be erased
    // before being read.
    std::memset(out, 0, sizeof m_stringRegister[reg]);
    if (text == nullptr) return;
    // Cut on a character boundary so a double-byte character is never split.
    std::size_t n = 0;
    while (text[n] != '\0') {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        // A lead byte directly before the terminator counts as a single byte, so the scan does not
        // step over the end.
        const std::size_t width = IsSjisLeadByte(c) && text[n + 1] ? 2 : 1;
        if (n + width > sizeof m_stringRegister[reg] - 1) break;
        n += width;
    }
    std::memcpy(out, text, n);
}

// Bits are packed eight to a byte: bit 19 is bit 3 of byte 2. The index is computed in 64 bits so
// a large script number cannot wrap into range. Anything out of range counts as unread.
std::uint32_t ScriptVariables::IsRead(std::uint32_t scriptNumber, std::uint32_t record) const {
    const std::uint64_t bit = static_cast<std::uint64_t>(scriptNumber) * RECORDS_PER_SCRIPT + record;
    if (scriptNumber >= SCRIPT_COUNT || bit / 8 >= sizeof m_readText) return 0;
    return (m_readText[bit / 8] >> (bit % 8)) & 1u;
}

void ScriptVariables::SetRead(std::uint32_t scriptNumber, std::uint32_t record) {
    const std::uint64_t bit = static_cast<std::uint64_t>(scriptNumber) * RECORDS_PER_SCRIPT + record;
    // Out-of-range records are dropped, so they stay unread however often they run.
    if (scriptNumber >= SCRIPT_COUNT || bit / 8 >= sizeof m_readText) return;
    m_readText[bit / 8] = static_cast<std::uint8_t>(m_readText[bit / 8] | (1u << (bit % 8)));
}

void ScriptVariables::LoadNameLists() {
    m_hcgList.LoadSection("_var", "HCG");
    m_hscList.LoadSection("_var", "HSC");
}

void ScriptVariables::FreeNameLists() {
    m_hcgList.Free();
    m_hscList.Free();
}

// The bank holds one byte per entry, so its size is also its entry count. A list name beyond it is
// treated as unknown, and callers need only test for a negative index.
int ScriptVariables::CgIndex(const char* name) const {
    const int i = m_hcgList.IndexOf(name);
    return i < static_cast<int>(sizeof m_cgv) ? i : -1;
}

int ScriptVariables::SceneIndex(const char* name) const {
    const int i = m_hscList.IndexOf(name);
    return i < static_cast<int>(sizeof m_hsc) ? i : -1;
}

// Capped at the bank size so that the loop in CgPercent stays inside the bank even with a longer
// list.
std::int32_t ScriptVariables::CgCount() const {
    const std::int32_t n = m_hcgList.m_count;
    return n < static_cast<std::int32_t>(sizeof m_cgv) ? n : static_cast<std::int32_t>(sizeof m_cgv);
}

std::uint32_t ScriptVariables::SetCgFlag(const char* name) {
    const int i = CgIndex(name);
    if (i < 0) return 0;
    m_cgv[i] = 1;
    return 1;
}

std::uint32_t ScriptVariables::ClearCgFlag(const char* name) {
    const int i = CgIndex(name);
    if (i < 0) return 0;
    m_cgv[i] = 0;
    return 1;
}

// LoadScript passes script names here; one that is not in the scene list changes nothing and
// returns 0.
std::uint32_t ScriptVariables::SetSceneFlag(const char* name) {
    const int i = SceneIndex(name);
    if (i < 0) return 0;
    m_hsc[i] = 1;
    return 1;
}

std::uint32_t ScriptVariables::ClearSceneFlag(const char* name) {
    const int i = SceneIndex(name);
    if (i < 0) return 0;
    m_hsc[i] = 0;
    return 1;
}

std::uint32_t ScriptVariables::IsCgSeen(const char* name) const {
    const int i = CgIndex(name);
    return i >= 0 && m_cgv[i] != 0;
}

std::uint32_t ScriptVariables::IsSceneSeen(const char* name) const {
    const int i = SceneIndex(name);
    return i >= 0 && m_hsc[i] != 0;
}

std::int32_t ScriptVariables::CgPercent() const {
    const std::int32_t count = CgCount();
    if (count <= 0) return 0;
    std::int32_t seen = 0;
    for (std::int32_t i = 0; i < count; ++i)
        if (m_cgv[i] != 0) ++seen;
    // Rounds down, so 1 of 3 gives 33 and 199 of 200 gives 99; 100 appears only once the whole
    // list has been seen.
    return seen * 100 / count;
}

// Fills both banks completely, including entries that have no name in the lists.
void ScriptVariables::UnlockAll() {
    std::memset(m_cgv, 1, sizeof m_cgv);
    std::memset(m_hsc, 1, sizeof m_hsc);
}

void ScriptVariables::LockAll() {
    std::memset(m_cgv, 0, sizeof m_cgv);
    std::memset(m_hsc, 0, sizeof m_hsc);
}

// Takes exactly a dollar sign, three letters and three index characters: "$glo012" reads entry 12
// of the glo bank. The fixed length limits the index to 999, even in the larger banks. "$map150"
// gives -1 because that bank ends at 99.
std::int32_t ScriptVariables::GetByName(const char* name) const {
    if (name == nullptr || std::strlen(name) != 7 || name[0] != '$') return -1;
    struct Bank {
        const char* prefix;
        const std::uint8_t* bytes;
        std::int32_t bound;
    };
    const Bank banks[] = {
        {"$tmp", m_tmp, 256}, {"$glo", m_glo, 256},  {"$map", m_map, 100},  {"$sta", m_sta, 256},
        {"$sys", m_sys, 256}, {"$hsc", m_hsc, 2000}, {"$cgv", m_cgv, 3000},
    };
    for (const Bank& b : banks) {
        if (!PrefixIgnoringCase(name, b.prefix)) continue;
        // Skips the four prefix characters; leading zeros are read as decimal, so "012" is 12.
        const std::int32_t index = std::atoi(name + 4);
        if (index < 0 || index >= b.bound) return -1;
        return b.bytes[index];
    }
    return -1;
}
