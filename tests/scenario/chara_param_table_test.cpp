// Character parameters from a CHARACTER section written by the test.
#include "scenario/audio/chara_param_table.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/resource/ini_file.h"
#include "tests/common/test_support.h"

namespace {

using testing_support::Sjis;

class CharaParamTest : public testing_support::PlatformFixture {
protected:
    // Loads a table from a "_system" text holding the given CHARACTER lines.
    void LoadFrom(const std::string& lines, CharaParamTable* table) {
        std::ofstream(temp->File("_system.txt"), std::ios::binary)
            << "[GAMESYSTEM]\r\nCHR_MAX=99\r\n[CHARACTER]\r\n"
            << lines << "[END]\r\n";
        IniFile ini;
        ASSERT_EQ(ini.Open("_system.txt", 0), 1);
        EXPECT_EQ(table->Load(&ini), 1);
    }
};

TEST_F(CharaParamTest, ConstructorValues) {
    CharaParamTable t;
    EXPECT_EQ(t.m_loaded, 0u);
    EXPECT_EQ(t.m_count, 0);
    EXPECT_EQ(t.m_entries[49].colour1, 0xFFFFFFu);
    EXPECT_EQ(t.m_entries[49].voiceOn, 1u);
    EXPECT_EQ(t.m_entries[49].percent, 100);
    EXPECT_EQ(t.m_default.percent, 100);
    EXPECT_EQ(t.FindIndex("ab01"), -1) << "empty table";
    float f = 0;
    EXPECT_EQ(t.GetByName("ab01", &f), 1u);
    EXPECT_FLOAT_EQ(f, 1.0f);
}

TEST_F(CharaParamTest, ChrMax60KeepsFifty) {
    std::string lines = "CHR_MAX = 60\r\n";
    for (int i = 1; i <= 60; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "CHR_PARAM_%02d = name%d , k%02d , %d\r\n", i, i, i, i);
        lines += line;
    }
    CharaParamTable t;
    LoadFrom(lines, &t);
    EXPECT_EQ(t.m_count, 50);
    EXPECT_EQ(t.m_bound, 51);
    EXPECT_EQ(t.m_loaded, 1u);
    EXPECT_STREQ(t.m_entries[0].name, "name1");
    EXPECT_STREQ(t.m_entries[0].key, "k01");
    EXPECT_EQ(t.m_entries[49].percent, 50);
    EXPECT_EQ(t.AddEntry("x,y,1"), 0);
    EXPECT_EQ(t.FindIndex("k55_001"), -1) << "lines past the 50th are not in the table";
    // Indexes at or past the count answer with the default entry, never past the array.
    struct Case {
        int index;
        std::uint32_t on;
        float factor;
        std::int32_t percent;
    } cases[] = {{-1, 0, -7.0f, 0},  {0, 1, 0.01f, 1},    {49, 1, 0.5f, 50},     {50, 1, 1.0f, 100},
                 {51, 1, 1.0f, 100}, {255, 1, 1.0f, 100}, {100000, 1, 1.0f, 100}};
    t.m_default.percent = 100;
    for (const Case& c : cases) {
        float f = -7.0f;
        EXPECT_EQ(t.GetByIndex(c.index, &f), c.on) << c.index;
        EXPECT_FLOAT_EQ(f, c.factor) << c.index;
        EXPECT_EQ(t.GetPercentByIndex(c.index), c.percent) << c.index;
    }
    // Load runs once.
    IniFile other;
    EXPECT_EQ(t.Load(&other), 1);
    EXPECT_EQ(t.m_count, 50);
}

// A count past the table is the table's: the load ends at once, and the 51st line
// after a missing one is not read.
TEST_F(CharaParamTest, HugeChrMaxStopsAtTheTable) {
    std::string lines =
        "CHR_MAX=2147483647\r\nCHR_PARAM_01=a,a,10\r\nCHR_PARAM_03=c,c,30\r\n"
        "CHR_PARAM_51=z,z,51\r\n";
    CharaParamTable t;
    LoadFrom(lines, &t);
    EXPECT_EQ(t.m_count, 2);
    EXPECT_EQ(t.m_bound, 3);
    EXPECT_EQ(t.FindIndex("z001"), -1);
}

TEST_F(CharaParamTest, PrefixMatchInFileOrder) {
    CharaParamTable t;
    LoadFrom(Sjis("CHR_MAX=4\r\nCHR_PARAM_01=亜紀,AB,80\r\nCHR_PARAM_02=亜紀子,ABC,60\r\n"
                  "CHR_PARAM_04=無音,MU,0\r\n"),
             &t);
    EXPECT_EQ(t.m_count, 3) << "a missing line adds nothing";
    EXPECT_EQ(t.m_entries[0].name, Sjis("亜紀"));
    struct Case {
        const char* voice;
        int index, byName;
        std::uint32_t on;
        float factor;
    } cases[] = {
        {"ABC0012", 0, 0, 1, 0.8f},                            // AB comes first and is a prefix
        {"AB", 0, 0, 1, 0.8f},      {"A001", -1, 3, 1, 1.0f},  // no key: the first unread entry
        {"MU_01", 2, 2, 1, 0.0f},   {"", -1, 3, 1, 1.0f},
    };
    for (const Case& c : cases) {
        float f = -1;
        EXPECT_EQ(t.FindIndex(c.voice), c.index) << c.voice;
        EXPECT_EQ(t.GetIndexByName(c.voice), c.byName) << c.voice;
        EXPECT_EQ(t.GetByName(c.voice, &f), c.on) << c.voice;
        EXPECT_FLOAT_EQ(f, c.factor) << c.voice;
    }
    EXPECT_EQ(t.FindIndex(nullptr), -1);
}

TEST_F(CharaParamTest, ScaleVolume) {
    CharaParamTable t;
    LoadFrom("CHR_MAX=3\r\nCHR_PARAM_01=a,AA,50\r\nCHR_PARAM_02=b,BB,0\r\nCHR_PARAM_03=c,CC\r\n", &t);
    EXPECT_EQ(t.m_entries[2].percent, 0) << "a missing field is 0";
    EXPECT_EQ(t.ScaleVolume("AA1", -1000, 5000), (4000 * 50) / 100 - 5000);
    EXPECT_EQ(t.ScaleVolume("AA1", -5001, 5000), -5000) << "truncated toward zero";
    EXPECT_EQ(t.ScaleVolume("BB1", -1000, 5000), -10000) << "0 % is silent";
    EXPECT_EQ(t.ScaleVolume("ZZ1", -1234, 5000), -1234) << "no match: the default 100 %";
    // The configuration screen's writes reach the entries read and the entry after them.
    EXPECT_EQ(t.SetPercent(0, 70), 1);
    EXPECT_EQ(t.GetPercentByIndex(0), 70);
    EXPECT_EQ(t.SetVoiceOn(1, 0), 1);
    EXPECT_EQ(t.GetByIndex(1, nullptr), 0u);
    EXPECT_EQ(t.SetPercent(4, 10), 0);
    EXPECT_EQ(t.SetVoiceOn(-1, 0), 0);
}

// Index count (bound = count + 1) is the entry of every voice that matches no key: what
// is written there is what such a voice plays with. Past it the default entry answers and
// takes no writes; with fifty characters read, the default entry is that entry.
TEST_F(CharaParamTest, EntryAfterTheLastCharacterServesTheOtherVoices) {
    CharaParamTable t;
    LoadFrom("CHR_MAX=2\r\nCHR_PARAM_01=a,AA,50\r\nCHR_PARAM_02=b,BB,80\r\n", &t);
    ASSERT_EQ(t.m_bound, 3);
    EXPECT_TRUE(t.HasEntry(2));
    EXPECT_FALSE(t.HasEntry(3));
    EXPECT_FALSE(t.HasEntry(-1));
    EXPECT_EQ(t.GetIndexByName("ZZ_001"), 2);
    EXPECT_EQ(t.SetPercent(2, 40), 1);
    EXPECT_EQ(t.SetVoiceOn(2, 0), 1);
    EXPECT_EQ(t.SetPercent(3, 10), 0);
    float f = -1;
    EXPECT_EQ(t.GetByName("ZZ_001", &f), 0u) << "the other voices are switched off";
    EXPECT_FLOAT_EQ(f, 0.4f);
    EXPECT_EQ(t.GetPercentByIndex(2), 40);
    EXPECT_EQ(t.ScaleVolume("ZZ_001", -1000, 5000), 4000 * 40 / 100 - 5000);
    EXPECT_EQ(t.GetPercentByIndex(3), 100) << "past the bound: the default entry, untouched";
    EXPECT_EQ(t.GetByName("AA_001", &f), 1u) << "the characters keep their own";
    EXPECT_FLOAT_EQ(f, 0.5f);
    // A stored bound past count + 1 reaches no further.
    t.m_bound = 40;
    EXPECT_FALSE(t.HasEntry(3));

    std::string lines = "CHR_MAX=50\r\n";
    for (int i = 1; i <= 50; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "CHR_PARAM_%02d=n%d,k%02d,100\r\n", i, i, i);
        lines += line;
    }
    CharaParamTable full;
    LoadFrom(lines, &full);
    ASSERT_EQ(full.m_count, 50);
    EXPECT_EQ(full.SetPercent(50, 30), 1);
    EXPECT_EQ(full.m_default.percent, 30);
    EXPECT_EQ(full.ScaleVolume("other", -1000, 5000), 4000 * 30 / 100 - 5000);
    EXPECT_EQ(full.SetPercent(51, 30), 0);
}

TEST_F(CharaParamTest, NoSectionOrNoReader) {
    CharaParamTable t;
    // A null reader still counts as a load and leaves the table empty.
    EXPECT_EQ(t.Load(nullptr), 1);
    EXPECT_EQ(t.m_count, 0);
    EXPECT_EQ(t.m_bound, 1);
    CharaParamTable u;
    LoadFrom("", &u);
    EXPECT_EQ(u.m_count, 0);
}

}  // namespace
