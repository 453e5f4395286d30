#include "scenario/scene/ui_command_dispatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

class UiDispatchTest : public testing_support::GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        g_input = ProgramInput{};
        for (const char* s : {"sse_h", "sse_c", "sse_990"}) WriteTone(std::string("sse/") + s + ".wav");
        WriteTone("voice/AK0001.wav");
        engine = std::make_unique<Engine>();
        ASSERT_EQ(engine->m_sound.Init(plat::kNoWindow, 0), 1);
        engine->m_textBox.m_windowShown = 1;
    }
    void TearDown() override {
        engine.reset();
        g_input = ProgramInput{};
        GameFolderFixture::TearDown();
    }
    // A 40 x 20 button in row (y = 20 + 30 x row) with hover and click sounds.
    void AddButton(int row, std::uint16_t kind, std::uint16_t group, std::uint32_t code,
                   const char* hover = "sse_h", const char* clickSound = "sse_c") {
        ButtonList& list = engine->m_buttonList;
        ASSERT_EQ(list.ResetCurrent(), 1u);
        list.Add(100, 20 + 30 * row, 0, 0, 40, 20, kind, STRIP_VERTICAL, HIT_RECT, 0, group, code, 0xFFFF,
                 nullptr, 0);
        list.SetSounds(99, hover, clickSound, 1);
    }
    // One dispatch with the mouse over row (or away for -1) and the left button's state.
    std::uint32_t Dispatch(int row, std::uint8_t left = INPUT_UP) {
        g_input.mouseX = row < 0 ? 10 : 110;
        g_input.mouseY = row < 0 ? 500 : 25 + 30 * row;
        g_input.buttons[MOUSE_LEFT].state = left;
        return GameScreen::DispatchUiCommand(*engine);
    }
    // The system sound that the last dispatch started, then the channel is cleared.
    std::string Played() {
        std::string name = engine->m_channels[SOUND_CH_SYSTEM].name;
        engine->StopSound(SOUND_CH_SYSTEM);
        return name;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(UiDispatchTest, HoverSoundsPlayOncePerEntryAndClicksTheirOwn) {
    AddButton(0, SW_ONE, 0, 0x123456);
    AddButton(1, SW_ONE, 0, 0x123457, "", "");
    EXPECT_EQ(Dispatch(0), 0u);
    EXPECT_EQ(Played(), "sse_h");
    EXPECT_EQ(engine->m_buttonList.m_hoverIndex, 0);
    EXPECT_EQ(Dispatch(0), 0u);
    EXPECT_EQ(Played(), "") << "still the same entry";
    Dispatch(-1);
    Dispatch(0);
    EXPECT_EQ(Played(), "sse_h");
    // A code without an action still takes the click; the click sound wins.
    EXPECT_EQ(Dispatch(0, INPUT_PRESSED), 1u);
    EXPECT_EQ(engine->m_buttonList.m_clickedIndex, 0);
    EXPECT_EQ(Played(), "sse_c");
    EXPECT_EQ(Dispatch(0, INPUT_HELD), 0u) << "held is no new press";
    // A button without sounds plays none.
    Dispatch(1);
    EXPECT_EQ(Dispatch(1, INPUT_PRESSED), 1u);
    EXPECT_EQ(Played(), "");
    // Blocked while the script forces auto mode: no button, no sound.
    Dispatch(-1);
    engine->m_textBox.m_forcedAuto = 1;
    EXPECT_EQ(Dispatch(0, INPUT_PRESSED), 0u);
    EXPECT_EQ(Played(), "");
}

TEST_F(UiDispatchTest, ACheckedRadioButtonPlaysNoHoverSound) {
    AddButton(0, SW_GROUP, 4, 0x123458);
    AddButton(1, SW_GROUP, 4, 0x123458);
    engine->m_buttonList.m_buttons[1].m_checked = 1;
    Dispatch(1);
    EXPECT_EQ(Played(), "");
    Dispatch(0);
    EXPECT_EQ(Played(), "sse_h");
}

TEST_F(UiDispatchTest, TheVoiceButtonReplaysThePagesVoice) {
    AddButton(0, SW_ONE, 0, UI_CODE_VOICE, "", "");
    EXPECT_EQ(Dispatch(0, INPUT_PRESSED), 1u);
    EXPECT_STREQ(engine->m_channels[SOUND_CH_VOICE].name, "") << "no voice on the page";
    std::snprintf(engine->m_textBox.m_page.m_voice, sizeof engine->m_textBox.m_page.m_voice, "AK0001");
    Dispatch(-1);
    EXPECT_EQ(Dispatch(0, INPUT_PRESSED), 1u);
    EXPECT_STREQ(engine->m_channels[SOUND_CH_VOICE].name, "AK0001");
    SoundBuffer& b = engine->m_sound.m_buffers[0];
    EXPECT_TRUE(b.m_buffer && audio.Device()->IsPlaying(b.m_buffer));
}

TEST_F(UiDispatchTest, SoundSettingsActOnlyOnTheirGroups) {
    // S_SOUND as an off/on radio pair of group 3, and a pair whose group names no sound group.
    AddButton(0, SW_GROUP, 3, UI_CODE_SOUND, "", "");
    AddButton(1, SW_GROUP, 3, UI_CODE_SOUND, "", "");
    AddButton(2, SW_GROUP, 0x1F3, UI_CODE_SOUND, "", "");
    AddButton(3, SW_GROUP, 0x1F3, UI_CODE_SOUND, "", "");
    AddButton(4, SW_ONE, 0x12, UI_CODE_SOUND_CHECK, "", "");
    std::uint8_t before[256];
    std::memcpy(before, engine->m_vars.m_sys, sizeof before);
    Dispatch(2, INPUT_PRESSED);
    Dispatch(-1);
    EXPECT_EQ(std::memcmp(before, engine->m_vars.m_sys, sizeof before), 0);
    for (const SoundChannel& ch : engine->m_channels) EXPECT_EQ(ch.enable, 1u);
    Dispatch(0, INPUT_PRESSED);
    EXPECT_EQ(engine->m_channels[3].enable, 0u);
    EXPECT_EQ(engine->m_channels[4].enable, 0u);
    Dispatch(-1);
    Dispatch(1, INPUT_PRESSED);
    EXPECT_EQ(engine->m_channels[3].enable, 1u);
    EXPECT_EQ(engine->m_vars.m_sys[153], 1);
    // The sound check takes the low four bits of its group: 0x12 is check 2, "sse_992",
    // which this game lacks.
    Dispatch(-1);
    EXPECT_EQ(Dispatch(4, INPUT_PRESSED), 1u);
    EXPECT_STREQ(engine->m_channels[SOUND_CH_VOICE].name, "");
}

}  // namespace
