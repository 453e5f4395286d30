#include "scenario/audio/chara_param_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/text_field.h"
#include "engine/resource/ini_file.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

int CharaParamTable::Load(IniFile* ini) {
    if (m_loaded) return 1;
    char value[512];
    std::int32_t max = 0;
    // Without an ini max stays 0: the table is then empty but counts as loaded, and later calls
    // read nothing.
    if (ini) ini->GetInt("CHARACTER", "CHR_MAX", &max);
    // The table holds 50: lines past the 50th would be refused, so none is looked for
    // (a huge count would look for two billion).
    if (max > kMaxEntries) max = kMaxEntries;
    for (std::int32_t i = 1; i <= max && m_count < kMaxEntries; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "CHR_PARAM_%02d", i);
        // A missing line is skipped: an empty entry would match every voice with 0 %.
        if (ini->GetString("CHARACTER", key, value, sizeof value)) AddEntry(value);
    }
    m_bound = m_count + 1;
    m_loaded = 1;
    return 1;
}

int CharaParamTable::AddEntry(const char* line) {
    if (m_count >= kMaxEntries || !line) return 0;
    CharaParamEntry& e = m_entries[m_count];
    char percent[512];
    GetField(line, 0, ',', e.name, sizeof e.name);
    GetField(line, 1, ',', e.key, sizeof e.key);
    GetField(line, 2, ',', percent, sizeof percent);
    e.percent = AtoiSaturated(percent);
    ++m_count;
    return 1;
}

int CharaParamTable::FindIndex(const char* name) const {
    if (!name || !*name || m_count == 0) return -1;
    // The first key that the name starts with wins, so with "AB" listed before "ABC" the name
    // "ABC01" finds "AB".
    for (int i = 0; i < m_count; ++i) {
        const std::size_t n = std::strlen(m_entries[i].key);
        if (std::strncmp(name, m_entries[i].key, n) == 0) return i;
    }
    return -1;
}

bool CharaParamTable::HasEntry(int index) const {
    // A stored bound past the entry after the last one read reaches nothing more.
    const int bound = m_bound < m_count + 1 ? m_bound : m_count + 1;
    return index >= 0 && index < bound;
}

const CharaParamEntry& CharaParamTable::EntryAt(int index) const {
    // Index count is the first entry not read from the file: every voice that matches no
    // key uses it. Past the bound (and always past the 50th) the default entry answers.
    if (!HasEntry(index) || index >= kMaxEntries) return m_default;
    return m_entries[index];
}

CharaParamEntry& CharaParamTable::EntryAt(int index) {
    return const_cast<CharaParamEntry&>(static_cast<const CharaParamTable&>(*this).EntryAt(index));
}

std::uint32_t CharaParamTable::GetByIndex(int index, float* outFactor) const {
    // outFactor is not written here, so a caller that may pass a negative index has to preset it.
    if (index < 0) return 0;
    const CharaParamEntry& e = EntryAt(index);
    if (outFactor) *outFactor = static_cast<float>(e.percent) * 0.01f;
    return e.voiceOn;
}

std::int32_t CharaParamTable::GetPercentByIndex(int index) const {
    if (index < 0) return 0;
    return EntryAt(index).percent;
}

std::uint32_t CharaParamTable::GetByName(const char* name, float* outFactor) const {
    return GetByIndex(GetIndexByName(name), outFactor);
}

int CharaParamTable::GetIndexByName(const char* name) const {
    const int i = FindIndex(name);
    return i < 0 ? m_count : i;
}

std::int32_t CharaParamTable::ScaleVolume(const char* name, std::int32_t attenuation,
                                          std::int32_t offset) const {
    const std::int32_t percent = EntryAt(GetIndexByName(name)).percent;
    if (percent == 0) return -10000;
    const std::int64_t v = (static_cast<std::int64_t>(attenuation) + offset) * percent / 100 - offset;
    return static_cast<std::int32_t>(v);
}

int CharaParamTable::SetVoiceOn(int index, std::uint32_t on) {
    if (!HasEntry(index)) return 0;
    EntryAt(index).voiceOn = on;
    return 1;
}

int CharaParamTable::SetPercent(int index, std::int32_t percent) {
    if (!HasEntry(index)) return 0;
    EntryAt(index).percent = percent;
    return 1;
}
