// Saving and loading from the script end to end: an Engine started on an assembled
// script saves slot 1, changes a variable, loads slot 1 and shows the saved page with the
// saved variable; a save that cannot be written and a load of a missing slot are told to
// the script, which goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/game_screen.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

class SaveCommandsTest : public testing_support::ScriptRunFixture {
protected:
    void Start(const std::string& source) {
        ScriptRunFixture::Start(source, (std::string("[GAMESYSTEM]\r\n"
                                                     "[SYSTEM]\r\n"
                                                     "SYS_DEF_TEXTSPEED=9\r\n") +
                                         testing_support::kMessageWindowSection +
                                         "[SAVE]\r\n"
                                         "SAVE_COUNT_MAX=3\r\n"
                                         "SAVE_PAGE_MAX=2\r\n"
                                         "[END]\r\n")
                                            .c_str());
    }
    std::string SlotFile(std::uint32_t slot) {
        char path[512];
        SaveData::SlotPath(*engine, slot, path, sizeof path);
        // A save folder inside the game folder is named relative to it.
        return path[0] == '/' ? std::string(path) : Game(path);
    }
};

TEST_F(SaveCommandsTest, LoadingSlotOneShowsTheSavedPageWithTheSavedVariable) {
    Start(
        "80:1 u8 0 u8 2 u8 0 u16 1 u16 5\n"  // $glo 1 = 5
        "0:0 z\"最初のページ\"\n"
        "64:100 u16 1\n"
        "0:0 z\"保存したページ\"\n"
        "16:4 u8 0 u8 4 u8 0 u16 0 u16 1 u8 1 z\"loaded\"\n"  // $sta 0 == 1: loaded already
        "80:1 u8 0 u8 2 u8 0 u16 1 u16 9\n"                   // $glo 1 = 9
        "80:1 u8 0 u8 4 u8 0 u16 0 u16 1\n"                   // $sta 0 = 1
        "0:0 z\"変えたページ\"\n"
        "64:101 u16 1\n"
        "0:0 z\"読めなかった\"\n"
        "*loaded\n"
        "16:4 u8 0 u8 2 u8 0 u16 1 u16 5 u8 1 z\"five\"\n"
        "0:0 z\"違う値\"\n"
        "*five\n"
        "0:0 z\"保存した値\"\n");
    ASSERT_TRUE(ReachPage("　最初のページ"));
    ClickOn();
    ASSERT_TRUE(ReachPage("　保存したページ"));
    EXPECT_TRUE(std::filesystem::exists(SlotFile(1)));
    EXPECT_EQ(engine->m_vars.m_sys[SYS_SAVE_RESULT], 1);
    ClickOn();
    ASSERT_TRUE(ReachPage("　変えたページ"));
    EXPECT_EQ(engine->m_vars.m_glo[1], 9);
    ClickOn();
    // The load brings back the page that followed the save, and the value saved with it.
    ASSERT_TRUE(ReachPage("　保存したページ"));
    EXPECT_EQ(engine->m_vars.m_glo[1], 5);
    EXPECT_EQ(engine->m_vars.m_sys[SYS_SAVE_RESULT], 1);
    ClickOn();
    EXPECT_TRUE(ReachPage("　保存した値"));
}

TEST_F(SaveCommandsTest, AFailedSaveOrLoadIsToldToTheScript) {
    Start(
        "64:100 u16 0\n"
        "64:100 u16 2\n"
        "16:4 u8 0 u8 5 u8 0 u16 106 u16 0 u8 1 z\"notSaved\"\n"
        "0:0 z\"保存できた\"\n"
        "*notSaved\n"
        "0:0 z\"保存できなかった\"\n"
        "64:101 u16 0\n"
        "64:101 u16 50\n"
        "16:4 u8 0 u8 5 u8 0 u16 106 u16 0 u8 1 z\"notLoaded\"\n"
        "0:0 z\"読めた\"\n"
        "*notLoaded\n"
        "0:0 z\"読めなかった\"\n"
        "64:43 u8 1\n"
        "64:102\n"
        "0:0 z\"自動保存\"\n");
    // Slot 2's file cannot be made where a folder of its name stands; slot 0 holds the
    // settings (written first), not a game, and slot 50 was never written.
    std::filesystem::create_directories(SlotFile(2));
    ASSERT_TRUE(ReachPage("　保存できなかった"));
    ClickOn();
    ASSERT_TRUE(ReachPage("　読めなかった"));
    EXPECT_EQ(engine->m_vars.m_sys[SYS_SAVE_RESULT], 0);
    // Auto-save writes its slot even where the script has forbidden saving.
    ASSERT_EQ(engine->m_saveSlots.m_autoBase, 6u);
    const std::uint32_t autoSlot = 7 + engine->m_saveSlots.m_autoIndex;
    ClickOn();
    ASSERT_TRUE(ReachPage("　自動保存"));
    EXPECT_EQ(engine->m_vars.m_sys[104], 0);
    EXPECT_TRUE(std::filesystem::exists(SlotFile(autoSlot))) << autoSlot;
}

}  // namespace
