#pragma once
// The characters of the game from the CHARACTER section of "_system", with each one's
// voice switch and voice volume percent, found by the key that starts a voice's name.
// Main thread.
#include <cstdint>

struct CharaParamEntry {
    char name[32] = {};
    char key[16] = {};
    std::uint32_t colour1 = 0xFFFFFF;
    std::uint32_t colour2 = 0xFFFFFF;
    std::uint32_t voiceOn = 1;
    std::int32_t percent = 100;
};

class IniFile;

class CharaParamTable {
public:
    static constexpr int kMaxEntries = 50;

    CharaParamTable() = default;
    virtual ~CharaParamTable() = default;

    // Reads CHR_MAX and the CHR_PARAM_%02d lines of the CHARACTER section of "_system" once.
    int Load(IniFile* ini);
    int AddEntry(const char* line);
    int FindIndex(const char* name) const;
    std::uint32_t GetByIndex(int index, float* outFactor) const;
    std::int32_t GetPercentByIndex(int index) const;
    std::uint32_t GetByName(const char* name, float* outFactor) const;
    int GetIndexByName(const char* name) const;
    std::int32_t ScaleVolume(const char* name, std::int32_t attenuation, std::int32_t offset) const;

    // The entries the switches and knobs reach: those read and, at index count, the one
    // every voice without a matching key uses (the default entry once 50 are read).
    bool HasEntry(int index) const;
    // Bounded writes for the settings that the configuration screen changes; 0 for an
    // index HasEntry refuses.
    int SetVoiceOn(int index, std::uint32_t on);
    int SetPercent(int index, std::int32_t percent);

    std::uint32_t m_loaded = 0;
    CharaParamEntry m_entries[kMaxEntries];
    CharaParamEntry m_default;
    std::int32_t m_count = 0;
    std::int32_t m_bound = 0;

private:
    // Entry index below the bound, else the default entry.
    const CharaParamEntry& EntryAt(int index) const;
    CharaParamEntry& EntryAt(int index);
};
