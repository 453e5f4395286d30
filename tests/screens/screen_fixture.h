#pragma once
// A script played on a test game folder, with the confirmation box's pictures and
// opening sounds, and a stand-in screen opened over the message window the way every
// screen's open function does it.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/scene/game_screen.h"
#include "screens/system_screen.h"
#include "tests/scenario/message/confirm_box_fixture.h"
#include "tests/scenario/script_run_fixture.h"
#include "tools/grp/grp_encoder.h"

namespace testing_support {

// The message window at the foot of the picture, the confirmation box in its middle.
inline const std::string kScreenTestSystem = std::string(
                                                 "[GAMESYSTEM]\r\n"
                                                 "PLAYER_NAME01=ユウ\r\n") +
                                             kMessageWindowSection + "TEXT_DRAW_NEXT=30\r\n" +
                                             kConfirmBoxSection;

// A screen's button: 40 x 20 at (x, y), tagged with its page, the page's fade as parent.
struct TestButton {
    std::int32_t x, y;
    std::uint16_t kind;
    std::uint16_t group;
    std::uint32_t code;
};

class ScreenFixture : public ScriptRunFixture {
protected:
    void WriteGrp(const std::string& relative, std::uint32_t width, std::uint32_t height,
                  std::uint32_t argb = 0xFF304060u) {
        grptool::Picture p;
        p.width = width;
        p.height = height;
        p.pixels.assign(static_cast<std::size_t>(width) * height, argb);
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(grptool::EncodeGrp(p, grptool::EncodeOptions{}, &bytes, &error)) << error;
        Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    void WriteBoxPictures(std::initializer_list<int> types) {
        for (int type : types) {
            char name[64];
            std::snprintf(name, sizeof name, "system/sys_message_base_%02d.grp", type);
            WriteGrp(name, 300, 120);
        }
        WriteGrp("system/sys_message_button.grp", 160, 90);
    }
    // Opens page as a screen with the given code, states and opening argument; the page
    // waits in the opening fade (state 80, or 81 with sprite 1 used).
    SystemScreen& OpenScreen(std::uint16_t page, std::uint16_t subCommand, std::uint16_t uiSubMode,
                             std::uint16_t idleState, std::uint32_t argument, const char* sound,
                             std::initializer_list<TestButton> buttons = {}) {
        Engine& e = *engine;
        SystemScreen& p = e.m_pages[page];
        p.BeginOpen(e, subCommand, idleState, PAGE_STATE_START_CLOSE);
        p.m_resumeOnClose = argument;
        p.m_windowOnClose = argument == 0 ? 1 : 0;
        p.m_firstPictureSlot = 2128;
        p.m_buttonPictureSlot = 2138;
        p.m_firstTextSlot = 20;
        p.m_shown = 1;
        p.StartOpeningFade(e);
        ButtonList& list = e.m_buttonList;
        for (const TestButton& b : buttons) {
            list.ResetCurrent();
            list.Add(b.x, b.y, 0, 0, 40, 20, b.kind, STRIP_VERTICAL, HIT_RECT, 2138, b.group, b.code, page,
                     &p.m_fade, 1);
        }
        p.m_firstRange.end = static_cast<std::uint32_t>(list.m_count);
        p.m_state = PAGE_STATE_FADE_IN;
        p.TakeOver(e, page, uiSubMode, sound);
        return p;
    }
    // One notch of the wheel, then two quiet frames.
    void TurnWheel(bool towardsUser) {
        g_input.wheel = towardsUser ? -1 : 1;
        g_input.wheelEvent = 1;
        Frame();
        g_input.wheel = 0;
        Frames(2);
    }
    // The back buffer's colour at (x, y) as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[3] = {};
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    void RightClick() {
        g_input.buttons[MOUSE_RIGHT].event = BUTTON_EVENT_DOWN;
        Frame();
        g_input.buttons[MOUSE_RIGHT].event = BUTTON_EVENT_UP;
        Frame();
    }
    void ClickAt(int x, int y) {
        g_input.mouseX = x;
        g_input.mouseY = y;
        Click();
    }
    // Frames until the page's state is state, at most n.
    bool FramesUntil(std::uint16_t page, std::uint16_t state, int n = 40) {
        for (int i = 0; i < n; ++i) {
            if (engine->m_pages[page].m_state == state) return true;
            Frame();
        }
        return engine->m_pages[page].m_state == state;
    }
};

}  // namespace testing_support
