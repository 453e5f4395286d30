// The sound, system and variable command groups run one command at a time on an Engine
// with the null audio device: the effect families on channels 2 to 4, the skip and auto
// flags with their buttons, the variable operations, random numbers, and which wait each
// wait command starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "scenario/effects/wait_controller.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/button.h"
#include "scenario/scene/game_screen.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "tests/engine/game_folder_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace {

class CommandGroupsTest : public testing_support::GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        for (const char* se : {"se01", "se02", "se03"}) WriteTone(std::string("se/") + se + ".wav", 0.1);
        engine = std::make_unique<Engine>();
        ASSERT_EQ(engine->m_sound.Init(plat::kNoWindow, 0), 1);
        for (SoundChannel& ch : engine->m_channels) ch.enable = 1;
        for (int i = 170; i <= 175; ++i) engine->m_vars.m_sys[i] = 1;
        // The window's SKIP and AUTO buttons.
        engine->m_buttonList.Add(0, 0, 0, 0, 4, 4, SW_PUSH, 0, 1, 0, 0, TWB_SKIP_ID, 0, nullptr, 1);
        engine->m_buttonList.Add(0, 0, 0, 0, 4, 4, SW_PUSH, 0, 1, 0, 0, TWB_AUTO_ID, 0, nullptr, 1);
    }
    void TearDown() override {
        engine->m_sound.Release();
        engine.reset();
        GameFolderFixture::TearDown();
    }
    // Runs each record of the source through its group's handler; the results in order.
    std::vector<std::uint32_t> Run(const std::string& source) {
        std::string error;
        std::vector<sct::Record> records;
        EXPECT_TRUE(sct::Assemble(source, &records, &error)) << error;
        std::vector<std::uint32_t> results;
        for (const sct::Record& r : records) {
            ScriptCommand c;
            c.group = r.group;
            c.command = r.command;
            std::copy(r.payload.begin(), r.payload.end(), c.payload);
            results.push_back(ScriptInterpreter::Dispatch(*engine, c));
        }
        return results;
    }
    std::uint32_t Run1(const std::string& line) {
        const std::vector<std::uint32_t> r = Run(line + "\n");
        return r.empty() ? 0xFFFFFFFFu : r[0];
    }
    std::uint8_t Checked(std::uint32_t id) {
        ButtonList& list = engine->m_buttonList;
        return list.m_buttons[id == TWB_SKIP_ID ? 0 : 1].m_checked;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(CommandGroupsTest, EffectFamiliesReachChannelsTwoToFour) {
    for (int ch = 2; ch <= 4; ++ch) {
        SCOPED_TRACE(ch);
        const SoundChannel& c = engine->m_channels[ch];
        const std::string x = "48:" + std::to_string(ch);
        EXPECT_EQ(Run1(x + "00 u16 0 u16 100 z\"se01\""), 1u);
        EXPECT_STREQ(c.name, "se01");
        EXPECT_EQ(c.mode, SOUND_MODE_ONESHOT);
        EXPECT_EQ(Run1(x + "01 u16 0 u16 9999 z\"se02\""), 1u);
        EXPECT_STREQ(c.name, "se02");
        EXPECT_EQ(c.mode, SOUND_MODE_LOOP);
        EXPECT_EQ(Run1(x + "02"), 1u);
        EXPECT_STREQ(c.name, "");
        EXPECT_EQ(c.mode, SOUND_MODE_IDLE);
        EXPECT_EQ(Run1(x + "03 z\"se01,se02,se03\""), 1u);
        EXPECT_EQ(c.mode, SOUND_MODE_RANDOM);
        EXPECT_EQ(c.nameCount, 3);
        EXPECT_STREQ(c.names[2], "se03");
        Run1(x + "02");
        // The finish effect form plays only while the setting is on.
        engine->m_vars.m_sys[11] = 0;
        EXPECT_EQ(Run1(x + "04 u16 0 u16 100 z\"se03\""), 1u);
        EXPECT_STREQ(c.name, "");
        engine->m_vars.m_sys[11] = 1;
        EXPECT_EQ(Run1(x + "04 u16 0 u16 100 z\"se03\""), 1u);
        EXPECT_STREQ(c.name, "se03");
        EXPECT_EQ(c.mode, SOUND_MODE_ONESHOT);
        engine->m_vars.m_sys[11] = 0;
    }
    // Forms past the five and channels past the families do nothing and go on.
    EXPECT_EQ(Run1("48:205 u16 0 u16 100 z\"se01\""), 1u);
    EXPECT_EQ(Run1("48:500 u16 0 u16 100 z\"se01\""), 1u);
    EXPECT_STREQ(engine->m_channels[5].name, "");
}

TEST_F(CommandGroupsTest, SkipAndAutoFlagsFollowTheirCommands) {
    struct Flags {
        std::uint32_t skip, autoMode, forced, forcedSkippable;
    };
    struct Case {
        const char* line;
        Flags before;
        std::uint8_t sys42, sys43, tmp5;
        Flags after;
        int skipChecked, autoChecked;  // -1: as before
    } cases[] = {
        {"64:40 u8 1", {0, 0, 0, 0}, 0, 0, 0, {1, 0, 0, 0}, 1, -1},
        {"64:40 u8 0", {1, 0, 0, 0}, 0, 0, 0, {0, 0, 0, 0}, 0, -1},
        {"64:41 u8 1", {0, 0, 0, 0}, 0, 0, 0, {0, 0, 1, 0}, -1, 1},
        // Off also ends an auto mode that the player started.
        {"64:41 u8 0", {0, 1, 1, 1}, 0, 0, 0, {0, 0, 0, 0}, -1, 0},
        // 64:42 off ends only the forced modes.
        {"64:42 u8 0 u8 0 u16 0", {0, 1, 1, 1}, 0, 0, 0, {0, 1, 0, 0}, -1, 0},
        {"64:42 u8 1 u8 1 u16 5", {0, 0, 0, 0}, 0, 0, 0, {0, 0, 1, 0}, -1, 1},
        {"64:42 u8 1 u8 1 u16 5", {0, 0, 0, 0}, 0, 0, 3, {0, 0, 0, 1}, -1, 1},
        {"64:44 u8 1", {1, 0, 0, 0}, 1, 0, 0, {0, 0, 0, 0}, 0, -1},
        {"64:44 u8 1", {1, 0, 0, 0}, 0, 1, 0, {1, 0, 0, 0}, -1, -1},
        {"64:44 u8 2", {1, 0, 0, 0}, 0, 1, 0, {0, 0, 0, 0}, 0, -1},
        {"64:44 u8 2", {1, 0, 0, 0}, 1, 0, 0, {1, 0, 0, 0}, -1, -1},
        {"64:44 u8 3", {1, 0, 0, 0}, 1, 1, 0, {1, 0, 0, 0}, -1, -1},
    };
    MessageTextBox& tb = engine->m_textBox;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        tb.m_skipMode = c.before.skip;
        tb.m_autoMode = c.before.autoMode;
        tb.m_forcedAuto = c.before.forced;
        tb.m_forcedAutoSkippable = c.before.forcedSkippable;
        engine->m_buttonList.m_buttons[0].m_checked = 7;
        engine->m_buttonList.m_buttons[1].m_checked = 7;
        engine->m_vars.m_sys[42] = c.sys42;
        engine->m_vars.m_sys[43] = c.sys43;
        engine->m_vars.m_tmp[5] = c.tmp5;
        EXPECT_EQ(Run1(c.line), 1u);
        EXPECT_EQ(tb.m_skipMode, c.after.skip);
        EXPECT_EQ(tb.m_autoMode, c.after.autoMode);
        EXPECT_EQ(tb.m_forcedAuto, c.after.forced);
        EXPECT_EQ(tb.m_forcedAutoSkippable, c.after.forcedSkippable);
        EXPECT_EQ(Checked(TWB_SKIP_ID), c.skipChecked < 0 ? 7 : c.skipChecked);
        EXPECT_EQ(Checked(TWB_AUTO_ID), c.autoChecked < 0 ? 7 : c.autoChecked);
    }
    // 64:43 forbids saving with a non-zero byte.
    std::uint8_t* sys = engine->m_vars.m_sys;
    EXPECT_EQ(Run1("64:43 u8 1"), 1u);
    EXPECT_EQ(sys[104], 0);
    EXPECT_EQ(Run1("64:43 u8 0"), 1u);
    EXPECT_EQ(sys[104], 1);
}

TEST_F(CommandGroupsTest, VariableOperationsAndFlags) {
    ScriptVariables& v = engine->m_vars;
    v.m_glo[3] = 10;
    v.m_tmp[1] = 4;
    // 80:1: $glo 3 += 5; 80:2 with a false comparison ($tmp 1 == 9) changes nothing, a
    // true one ($tmp 1 == 4) subtracts.
    EXPECT_EQ(Run("80:1 u8 1 u8 2 u8 0 u16 3 u16 5\n"
                  "80:2 u8 0 u8 1 u8 0 u16 1 u16 9 u8 0 u8 2 u8 0 u16 3 u16 99\n"),
              (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(v.m_glo[3], 15);
    EXPECT_EQ(Run1("80:2 u8 0 u8 1 u8 0 u16 1 u16 4 u8 2 u8 2 u8 0 u16 3 u16 5"), 1u);
    EXPECT_EQ(v.m_glo[3], 10);
    // A literal as the first operand never holds.
    EXPECT_EQ(Run1("80:2 u8 0 u8 0 u8 0 u16 4 u16 4 u8 0 u8 2 u8 0 u16 3 u16 1"), 1u);
    EXPECT_EQ(v.m_glo[3], 10);

    // Script number and string registers.
    EXPECT_EQ(Run("80:20 u16 321\n80:21 z\"第一章\"\n80:22 z\"二\"\n"),
              (std::vector<std::uint32_t>{1, 1, 1}));
    EXPECT_EQ(engine->m_script.m_position.scriptNumber, 321u);
    EXPECT_EQ(std::string(v.m_stringRegister[0]), testing_support::Sjis("第一章"));
    EXPECT_EQ(std::string(v.m_stringRegister[1]), testing_support::Sjis("二"));

    // 80:0 clears the play-through banks only.
    v.m_sta[2] = 7;
    v.m_map[2] = 7;
    EXPECT_EQ(Run1("80:0"), 1u);
    EXPECT_EQ(v.m_glo[3], 0);
    EXPECT_EQ(v.m_map[2], 0);
    EXPECT_EQ(v.m_sta[2], 7);

    // 80:3 and 80:4 with the name lists of "_var".
    v.m_hcgList.Free();
    v.m_hscList.Free();
    Write("script/_var.txt", "[HCG]\r\ncg01\r\nboth\r\n[HSC]\r\nboth\r\nsc01\r\n[END]\r\n");
    v.LoadNameLists();
    ASSERT_EQ(v.m_hcgList.m_count, 2);
    EXPECT_EQ(Run("80:4 u8 1 z\"both\"\n80:4 u8 1 z\"sc01\"\n"), (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(v.m_cgv[1], 1);
    EXPECT_EQ(v.m_hsc[0], 0) << "a name in both lists sets only its CG";
    EXPECT_EQ(v.m_hsc[1], 1);
    EXPECT_EQ(Run1("80:4 u8 0 z\"sc01\""), 1u);
    EXPECT_EQ(v.m_hsc[1], 0);
    EXPECT_EQ(Run1("80:3 u8 1"), 1u);
    EXPECT_EQ(v.m_cgv[2999], 1);
    EXPECT_EQ(v.m_hsc[1999], 1);
    EXPECT_EQ(Run1("80:3 u8 0"), 1u);
    EXPECT_EQ(v.m_cgv[0], 0);
}

TEST_F(CommandGroupsTest, RandomNumbersComeFromTheSeededGenerator) {
    ScriptVariables& v = engine->m_vars;
    for (std::uint16_t n : {1, 6, 256, 1000}) {
        SCOPED_TRACE(n);
        SeedRandom(1234);
        std::vector<std::uint8_t> got, want;
        for (int i = 0; i < 20; ++i) {
            v.m_glo[0] = 99;
            EXPECT_EQ(Run1("80:30 u16 " + std::to_string(n)), 1u);
            got.push_back(v.m_glo[0]);
        }
        SeedRandom(1234);
        // Above 255 only the low 8 bits are kept.
        for (int i = 0; i < 20; ++i) want.push_back(static_cast<std::uint8_t>(NextRandom() % n));
        EXPECT_EQ(got, want);
        if (n < 256) {
            for (std::uint8_t g : got) EXPECT_LT(g, n);
        }
    }
    v.m_glo[0] = 99;
    EXPECT_EQ(Run1("80:30 u16 0"), 1u);
    EXPECT_EQ(v.m_glo[0], 0);
}

TEST_F(CommandGroupsTest, EachWaitCommandStartsItsKindAndYields) {
    struct Case {
        const char* line;
        std::uint32_t kind;
        std::uint32_t parameter;
    } cases[] = {
        {"80:40 u32 2000", WAIT_TIME_OR_ADVANCE, 2000},
        {"80:41 u32 70000", WAIT_TIME, 70000},
        {"80:42 u32 5000", WAIT_MUSIC, 5000},
        {"80:50 u32 9", 6, 0},
        {"80:51", 7, 0},
        {"80:52", 8, 0},
        {"80:53", 9, 0},
        {"80:55", WAIT_ADVANCE, 0},
        {"80:60", WAIT_MOVIE_OR_ADVANCE, 0},
        {"80:61", WAIT_MOVIE, 0},
    };
    engine->m_frameTime = 4321;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine->m_uiSubMode = UI_SUBMODE_MESSAGE;
        EXPECT_EQ(Run1(c.line), 0u);
        EXPECT_EQ(engine->m_wait.m_kind, c.kind);
        EXPECT_EQ(engine->m_wait.m_parameter, c.parameter);
        EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_WAIT);
    }
    // Other commands of the group go on without a wait.
    engine->m_wait.Clear();
    EXPECT_EQ(Run1("80:43 u32 100"), 1u);
    EXPECT_EQ(Run1("80:54"), 1u);
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_NONE);
}

TEST_F(CommandGroupsTest, CommandsWhoseScreensCannotOpenLetTheScriptGoOn) {
    // No confirmation box pictures, no screens, no mini-game in this folder.
    for (const char* line :
         {"64:0", "64:60 u16 1 u16 3 z\"a,b,c,d\"", "64:62", "64:900", "80:100 z\"MG_01\""})
        EXPECT_EQ(Run1(line), 1u) << line;
    // An item that no gallery is being built for is left out.
    EXPECT_EQ(Run1("64:70 u16 0 i16 0 i16 0 i16 1 i16 1 z\"x\""), 1u);
    EXPECT_STREQ(engine->m_keyLines[4], "MG_01");
    // A section name too long for custom line 4 is not cut into another name.
    EXPECT_EQ(Run1("80:100 z\"" + std::string(300, 'M') + "\""), 1u);
    EXPECT_STREQ(engine->m_keyLines[4], "");
    // Unknown system commands stop for the frame.
    EXPECT_EQ(Run1("64:1"), 0u);
}

// The save, load and configuration screens and the album open without their pictures,
// and the script waits for them.
TEST_F(CommandGroupsTest, ScreensOpenForTheScript) {
    const struct {
        const char* line;
        int page;
    } cases[] = {
        {"64:20", SAVE_PAGE}, {"64:21", LOAD_PAGE}, {"64:22", CONFIG_PAGE}, {"64:63 z\"a,b\"", EXTRA_PAGE}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run1(c.line), 0u) << c.line;
        const SystemScreen& page = engine->m_pages[c.page];
        EXPECT_NE(page.m_state, PAGE_STATE_FREE) << c.line;
        EXPECT_EQ(page.m_resumeOnClose, 1u) << c.line;
        SystemScreen::CloseAll(*engine);
    }
}

}  // namespace
