#include "scenario/scene/ui_command_dispatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/scene/game_screen.h"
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

namespace {

class UiSettingTest : public UiDispatchTest {
protected:
    // A knob 40 x 20 on row 0, moving from x 100 to 200.
    void AddKnob(std::uint16_t group, std::uint32_t code) {
        ButtonList& list = engine->m_buttonList;
        ASSERT_EQ(list.ResetCurrent(), 1u);
        list.Add(100, 20, 0, 0, 40, 20, SW_SLIDE, STRIP_VERTICAL, HIT_RECT, 0, group, code, 0xFFFF, nullptr,
                 0);
        list.SetDragRange(100, 20, 200, 20, SW_SLIDE, 1);
    }
    // Points at the knob, grabs it 5 pixels into it and drags it to fraction (held over
    // two frames, so the second reports where the first left it), then lets go.
    void Drag(float fraction) {
        g_input.mouseX = 105;
        g_input.mouseY = 25;
        GameScreen::DispatchUiCommand(*engine);
        g_input.buttons[MOUSE_LEFT].state = INPUT_PRESSED;
        GameScreen::DispatchUiCommand(*engine);
        g_input.mouseX = 105 + static_cast<int>(fraction * 100.0f);
        g_input.buttons[MOUSE_LEFT].state = INPUT_HELD;
        GameScreen::DispatchUiCommand(*engine);
        GameScreen::DispatchUiCommand(*engine);
        g_input.buttons[MOUSE_LEFT].state = INPUT_RELEASED;
        GameScreen::DispatchUiCommand(*engine);
        Dispatch(-1);
    }
};

// Each setting row against the $sys bytes it writes: the radio member pressed (or the
// knob's fraction) becomes the byte; groups name their entry by their low byte; a
// button that is no radio member and an entry past $sys write nothing.
TEST_F(UiSettingTest, SettingRowsWriteTheirBytes) {
    struct Row {
        const char* name;
        std::uint32_t code;
        std::uint16_t group;
        std::uint16_t kind;  // SW_GROUP: three members; SW_SLIDE: a knob; else one button
        float pressed;       // member, or knob fraction
        int sysIndex;        // -1: no byte changes
        int value;
    } rows[] = {
        {"S_GRAPHIC", 0x700002, 0, SW_GROUP, 1, 10, 1},
        {"S_ECSTACY_NAVI", 0x700004, 0, SW_GROUP, 2, 12, 2},
        {"S_TEST_GRAPHIC", 0x7000ff, 0, SW_GROUP, 1, 7, 1},
        {"S_RCLICK", 0x700101, 0, SW_GROUP, 2, 60, 2},
        {"S_BWHEEL", 0x700102, 0, SW_GROUP, 1, 61, 1},
        {"S_TEXTSPEED", 0x700201, 0, SW_GROUP, 2, 20, 2},
        {"S_WINDOW_BASE_DRAW", 0x700233, 0, SW_GROUP, 1, 55, 1},
        {"S_AUTOSPEED", 0x700301, 0, SW_GROUP, 2, 30, 2},
        {"S_AUTO_VOICE_CUT", 0x700302, 0, SW_GROUP, 1, 33, 1},
        {"S_SKIP_E_STOP", 0x700403, 0, SW_GROUP, 1, 42, 1},
        {"S_SELECT_EFFECT", 0x7004a1, 0, SW_GROUP, 2, 70, 2},
        {"S_VOICE_CUT", 0x700506, 0, SW_GROUP, 1, 164, 1},
        {"S_E_SPOT", 0x700601, 0x702, SW_GROUP, 1, 112, 1},
        {"S_MES_CONFIRM", 0x700701, 0x702, SW_GROUP, 2, 122, 2},
        {"S_MES_CONFIRM past $sys", 0x700701, 0x1F0, SW_GROUP, 1, -1, 0},
        {"S_PHOTOFRAME", 0x920005, 0, SW_GROUP, 2, 71, 2},
        {"S_MG_SET01", 0x10000001, 0, SW_GROUP, 1, 200, 1},
        {"S_GRAPHIC on a push button", 0x700002, 0, SW_ONE, 0, -1, 0},
        {"S_MES_CONFIRM on a toggle", 0x700701, 1, SW_PUSH, 0, -1, 0},
        {"S_WINDOW_STAT", 0x700231, 0x702, SW_SLIDE, 0.5f, 52, 127},
        {"S_WINDOW_STAT group 5", 0x700231, 5, SW_SLIDE, 0.5f, -1, 0},
        {"S_SOUND_VOLUME", 0x700502, 0x701, SW_SLIDE, 0.75f, 156, 75},
    };
    ButtonList& list = engine->m_buttonList;
    std::uint8_t* sys = engine->m_vars.m_sys;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        list.CutBack(0);
        std::memset(sys, 0x5A, sizeof engine->m_vars.m_sys);
        std::uint8_t before[256];
        std::memcpy(before, sys, sizeof before);
        if (r.kind == SW_SLIDE) {
            AddKnob(r.group, r.code);
            Drag(r.pressed);
        } else {
            const int members = r.kind == SW_GROUP ? 3 : 1;
            for (int i = 0; i < members; ++i) AddButton(i, r.kind, r.group, r.code, "", "");
            EXPECT_EQ(Dispatch(static_cast<int>(r.pressed), INPUT_PRESSED), 1u);
            Dispatch(-1);
        }
        if (r.sysIndex >= 0) {
            EXPECT_EQ(sys[r.sysIndex], r.value);
            before[r.sysIndex] = static_cast<std::uint8_t>(r.value);
        }
        EXPECT_EQ(std::memcmp(before, sys, sizeof before), 0);
    }
    // The speeds reach the text box.
    EXPECT_EQ(engine->m_textBox.m_textSpeed, 2);
    EXPECT_EQ(engine->m_textBox.m_autoSpeed, 2);
    EXPECT_EQ(engine->m_channels[SOUND_CH_VOICE].storedVolume, -5000 + 50 * 75);
}

// Without SYS_DEF_WINDOW_STAT the window colour goes back to 0x11223344, and the knobs
// from $sys[54] on follow it; an index past the list moves nothing.
TEST_F(UiSettingTest, WindowColourDefaultMovesItsKnobs) {
    AddButton(0, SW_ONE, 0, UI_CODE_WINDOW_STAT_DEFAULT, "", "");
    for (int i = 0; i < 4; ++i) {
        ButtonList& list = engine->m_buttonList;
        list.ResetCurrent();
        list.Add(100, 200 + 30 * i, 0, 0, 10, 10, SW_SLIDE, STRIP_VERTICAL, HIT_RECT, 0, i,
                 UI_CODE_WINDOW_STAT, 0xFFFF, nullptr, 0);
        list.SetDragRange(100, 200, 355, 200, SW_SLIDE, 1);
    }
    engine->m_vars.m_sys[54] = 1;
    Dispatch(0, INPUT_PRESSED);
    const std::uint8_t* sys = engine->m_vars.m_sys;
    EXPECT_EQ(sys[50], 0x11);
    EXPECT_EQ(sys[51], 0x22);
    EXPECT_EQ(sys[52], 0x33);
    EXPECT_EQ(sys[53], 0x44);
    EXPECT_FLOAT_EQ(engine->m_buttonList.m_buttons[1].m_image.m_current.m_position[0], 100.0f + 0x11);
    EXPECT_FLOAT_EQ(engine->m_buttonList.m_buttons[4].m_image.m_current.m_position[0], 100.0f + 0x44);
    engine->m_vars.m_sys[54] = 250;
    Dispatch(-1);
    EXPECT_EQ(Dispatch(0, INPUT_PRESSED), 1u);
}

// What makes buttons inert: the open question, a screen over the choices, the window's
// own buttons under a hidden window, and the first dispatch index.
TEST_F(UiDispatchTest, BlockedAndInertButtons) {
    for (int i = 0; i < 4; ++i) AddButton(i, SW_ONE, 0, 0x123450 + i);
    engine->m_confirmBox.m_open = 1;
    Dispatch(0);
    EXPECT_EQ(Dispatch(0, INPUT_PRESSED), 0u);
    EXPECT_EQ(Played(), "") << "no hover sound under the question";
    engine->m_confirmBox.m_open = 0;
    struct Row {
        const char* name;
        int firstLive;
    } rows[] = {{"window hidden", 1}, {"choices under a screen", 2}, {"first dispatch index", 3}};
    engine->m_textBox.m_windowShown = 0;
    engine->m_textBox.m_windowButtons = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.firstLive == 2) {
            engine->m_pages[CHOICE_PAGE].m_state = 0x100;
            engine->m_pages[CHOICE_PAGE].m_savedButtonCount = 2;
            engine->m_uiSubMode = UI_SUBMODE_SAVE;
        }
        if (r.firstLive == 3) engine->m_buttonList.m_firstDispatchIndex = 3;
        for (int i = 0; i < 4; ++i) {
            Dispatch(-1);
            EXPECT_EQ(Dispatch(i, INPUT_PRESSED), i >= r.firstLive ? 1u : 0u) << i;
        }
    }
    // A screen opened over another screen than the message window leaves the buttons
    // under it inert while it is open.
    engine->m_buttonList.m_firstDispatchIndex = -1;
    engine->m_pages[CHOICE_PAGE].m_state = PAGE_STATE_FREE;
    AddButton(4, SW_ONE, 0, UI_CODE_SYSTEM);
    Dispatch(-1);
    EXPECT_EQ(Dispatch(4, INPUT_PRESSED), 1u);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_CONFIG);
    EXPECT_EQ(engine->m_buttonList.m_firstDispatchIndex, 5);
}

}  // namespace
