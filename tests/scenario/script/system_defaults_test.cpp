/*
 * Checks how the [SYSTEM] section of the game folder's _system.txt reaches the engine's $sys bank.
 * LoadSystemDefaults copies the keys to fixed indices, and ApplyTextSpeeds then carries the two
 * speeds from the bank to the text box, so what it applies depends on the load before it. The
 * tests preset and read the bank's bytes directly through sys().
 */
#include "scenario/script/system_defaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "tests/common/test_support.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

class SystemDefaultsTest : public testing_support::GameFolderFixture {
protected:
    // The folder is set up before the engine is built and outlives it: TearDown destroys the
    // engine first.
    void SetUp() override {
        GameFolderFixture::SetUp();
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        engine.reset();
        GameFolderFixture::TearDown();
    }
    void WriteSystem(const std::string& text) { Write("script/_system.txt", text); }
    std::uint8_t* sys() { return engine->m_vars.m_sys; }
    std::unique_ptr<Engine> engine;
};

TEST_F(SystemDefaultsTest, EveryKeyReachesItsByte) {
    // [GAMESYSTEM] is a decoy: its 9 must not reach index 10, which expects the 1 from [SYSTEM].
    // The window value is hex in either case, split by pairs into indices 50 to 53: C0, A1, B2,
    // 03.
    WriteSystem(
        "[GAMESYSTEM]\r\nSYS_DEF_GRAPHIC=9\r\n"
        "[SYSTEM]\r\n"
        "SYS_DEF_GRAPHIC=1\r\nSYS_DEF_R_CLICK=2\r\nSYS_DEF_BWHEEL=3\r\nSYS_DEF_TEXTSPEED=4\r\n"
        "SYS_DEF_AUTOSPEED=5\r\nSYS_DEF_VULGAR_WORD=6\r\nSYS_DEF_SKIP=7\r\nSYS_DEF_S_SKIP=8\r\n"
        "SYS_DEF_E_SKIP=9\r\nSYS_DEF_H_SKIP=10\r\nSYS_DEF_V_SKIP=11\r\nSYS_DEF_FINISH_EFFECT=12\r\n"
        "SYS_DEF_VOICE_CUT=13\r\nSYS_DEF_AUTO_VOICE_CUT=14\r\nSYS_DEF_READ_TEXT_COLOR=15\r\n"
        "SYS_DEF_SELECT_EFFECT=16\r\nSYS_DEF_SOUND_VOLUME=90,80,70,60\r\nSYS_DEF_WINDOW_STAT=C0a1B203\r\n"
        "SYS_DEF_WINDOW_BASE_DRAW=17\r\nSYS_DEF_MES_CONFIRM=1,0,1,1 ; comment\r\n[END]\r\n");
    ASSERT_EQ(LoadSystemDefaults(*engine), 1u);
    // The last four indices, 104, 170, 175 and 7, have no key in the text; they must be 1 after
    // any such load.
    const struct {
        int index;
        int value;
    } expected[] = {
        {10, 1},   {60, 2},   {61, 3},    {20, 4},    {30, 5},    {28, 6},    {40, 7},  {41, 8},   {42, 9},
        {43, 10},  {44, 11},  {11, 12},   {164, 13},  {33, 14},   {29, 15},   {70, 16}, {155, 90}, {156, 80},
        {157, 70}, {158, 60}, {50, 0xC0}, {51, 0xA1}, {52, 0xB2}, {53, 0x03}, {55, 17}, {120, 1},  {121, 0},
        {122, 1},  {123, 1},  {104, 1},   {170, 1},   {175, 1},   {7, 1},
    };
    for (const auto& x : expected) EXPECT_EQ(sys()[x.index], x.value) << "$sys " << x.index;
}

TEST_F(SystemDefaultsTest, MissingKeysAndFields) {
    WriteSystem("[SYSTEM]\nSYS_DEF_SOUND_VOLUME=80,70\nSYS_DEF_MES_CONFIRM=0,1\n[END]\n");
    // Values put in beforehand show what the load leaves untouched: with two confirm fields given,
    // 122 and 123 keep 5 and 6, whereas missing volumes are filled in.
    sys()[10] = 42;
    sys()[122] = 5;
    sys()[123] = 6;
    ASSERT_EQ(LoadSystemDefaults(*engine), 1u);
    EXPECT_EQ(sys()[10], 42);  // a missing key leaves its byte
    // A missing volume field repeats the one before it.
    EXPECT_EQ(sys()[155], 80);
    EXPECT_EQ(sys()[156], 70);
    EXPECT_EQ(sys()[157], 70);
    EXPECT_EQ(sys()[158], 70);
    // The window colour's default.
    EXPECT_EQ(sys()[50], 17);
    EXPECT_EQ(sys()[51], 34);
    EXPECT_EQ(sys()[52], 51);
    EXPECT_EQ(sys()[53], 68);
    EXPECT_EQ(sys()[120], 0);
    EXPECT_EQ(sys()[121], 1);
    EXPECT_EQ(sys()[122], 5);
    EXPECT_EQ(sys()[123], 6);

    // Without the volume key all four are 0.
    WriteSystem("[SYSTEM]\n[END]\n");
    // A second load on the same engine: the volumes 80 and 70 from the first are overwritten with
    // 0, not kept.
    ASSERT_EQ(LoadSystemDefaults(*engine), 1u);
    for (int i = 155; i <= 158; ++i) EXPECT_EQ(sys()[i], 0) << i;
}

// Without the keys the speeds are the text box's own; the bank hands them back, a
// value past 9 as 9.
TEST_F(SystemDefaultsTest, SpeedsGoBetweenTheTextBoxAndTheBank) {
    // Has to precede the load, which takes the box's speeds when the keys are missing.
    engine->m_textBox.SetTextSpeed(3);
    engine->m_textBox.SetAutoSpeed(6);
    WriteSystem("[SYSTEM]\n[END]\n");
    ASSERT_EQ(LoadSystemDefaults(*engine), 1u);
    EXPECT_EQ(sys()[20], 3);
    EXPECT_EQ(sys()[30], 6);
    WriteSystem("[SYSTEM]\nSYS_DEF_TEXTSPEED=7\nSYS_DEF_AUTOSPEED=200\n[END]\n");
    ASSERT_EQ(LoadSystemDefaults(*engine), 1u);
    sys()[104] = 0;
    ApplyTextSpeeds(*engine);
    EXPECT_EQ(engine->m_textBox.m_textSpeed, 7);
    EXPECT_EQ(engine->m_textBox.m_autoSpeed, 9);
    EXPECT_EQ(sys()[104], 1);
}

TEST_F(SystemDefaultsTest, MissingSystemKeepsTheClearedDefaults) {
    sys()[104] = 0;
    // Without the file the load returns 0 but still sets 104 to 1. Index 170 and the window colour
    // stay 0, so their 1 and 17 come only with a file that was read.
    EXPECT_EQ(LoadSystemDefaults(*engine), 0u);
    EXPECT_EQ(sys()[104], 1);
    EXPECT_EQ(sys()[170], 0);
    EXPECT_EQ(sys()[50], 0);
    EXPECT_EQ(sys()[7], 1);

    sys()[104] = 0;
    ApplyTextSpeeds(*engine);
    EXPECT_EQ(sys()[104], 1);
}

}  // namespace
