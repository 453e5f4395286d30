// Quitting end to end: the program runs from its entry on the headless window and a
// clock that a scripted player drives; the close button asks through the confirmation
// box, a no goes back to the page as it was; Escape asks the shell's question, whose yes
// ends the program through its normal shutdown. The script's own yes/no box lets the
// script go on after a no.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/shell/message_handler_table.h"
#include "engine/shell/program.h"
#include "platform/messages.h"
#include "scenario/scene/game_screen.h"
#include "screens/system_screen.h"
#include "tests/scenario/message/confirm_box_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace {

using namespace testing_support;

// A manual clock that lets the player act at every sleep of the main loop.
class PlayerClock : public plat::ManualClock {
public:
    void Sleep(std::uint32_t ms) override {
        Advance(ms);
        if (onSleep) onSleep();
    }
    std::function<void()> onSleep;
};

class QuitEndToEndTest : public ConfirmBoxFixture {
protected:
    void SetUp() override {
        ConfirmBoxFixture::SetUp();
        plat::SetClock(&player);
        ClearMessageHandlers();
        g_windowActive = 1;
        g_input = ProgramInput{};
    }
    void TearDown() override {
        ClearMessageHandlers();
        g_input = ProgramInput{};
        ConfirmBoxFixture::TearDown();
    }
    void WriteGame(const std::string& script) {
        WriteQuitGame(script);
        engine = std::make_unique<Engine>();
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "quit");
    }
    void Post(std::uint32_t message, plat::WParam wParam = 0, plat::LParam lParam = 0) {
        windows.PostMessage(engine->m_window.m_window, message, wParam, lParam);
    }
    // Pointer to (x, y) and the left button down; it comes up a few turns later.
    void PressAt(int x, int y) {
        Post(WM_MOUSEMOVE, 0, MakeLParam(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
        Post(WM_LBUTTONDOWN, 0, MakeLParam(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
    }

    PlayerClock player;
};

TEST_F(QuitEndToEndTest, CloseAsksNoGoesBackEscapeAsksTheShellYesShutsDown) {
    WriteGame("0:0 z\"最初のページです。\"\n0:0 z\"二ページ目\"\n");
    enum Phase { kReading, kAsked, kAnsweredNo, kRelease, kEscape, kAnsweredYes, kGaveUp };
    Phase phase = kReading;
    int turns = 0, waited = 0;
    std::uint16_t pageStateBefore = 0, pageStateAfter = 0xAAAA;
    std::uint16_t subModeAfterNo = 0;
    std::uint32_t runningAfterNo = 0;
    std::vector<std::uint16_t> boxSubModes;
    player.onSleep = [&]() {
        if (++turns > 3000) {
            phase = kGaveUp;
            engine->m_running = 0;
            return;
        }
        const SystemScreen& page = engine->m_pages[MESSAGE_PAGE];
        // Seen in the first turn after the frame that closed the box.
        if (phase == kAnsweredNo && engine->m_uiSubMode != UI_SUBMODE_CONFIRM && pageStateAfter == 0xAAAA) {
            subModeAfterNo = engine->m_uiSubMode;
            pageStateAfter = page.m_state;
            runningAfterNo = engine->m_running;
        }
        if (windows.QueuedMessages() != 0 || ++waited < 4) return;  // a few frames between acts
        waited = 0;
        switch (phase) {
            case kReading:
                // A page at rest, uncovered whole: one that still steps on by itself
                // would not show whether the answer left it alone.
                if (engine->m_uiSubMode != UI_SUBMODE_MESSAGE || page.m_state != PAGE_STATE_COMPLETE) return;
                pageStateBefore = page.m_state;
                Post(WM_CLOSE);
                phase = kAsked;
                break;
            case kAsked:
                boxSubModes.push_back(engine->m_uiSubMode);
                PressAt(kNoX, kButtonY);
                phase = kAnsweredNo;
                break;
            case kAnsweredNo:
                if (engine->m_uiSubMode == UI_SUBMODE_CONFIRM) return;
                Post(WM_LBUTTONUP);
                phase = kRelease;
                break;
            case kRelease:
                phase = kEscape;
                break;
            case kEscape:
                boxes.Answer(IDYES);
                Post(WM_KEYDOWN, VK_ESCAPE);
                phase = kAnsweredYes;
                break;
            default:
                break;
        }
    };
    EXPECT_EQ(ProgramMain(*engine), 0);
    SetTheEngine(nullptr);

    ASSERT_EQ(phase, kAnsweredYes);
    EXPECT_EQ(boxSubModes, (std::vector<std::uint16_t>{UI_SUBMODE_CONFIRM}));
    // No: the page exactly as it was, and still running.
    EXPECT_EQ(subModeAfterNo, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(pageStateAfter, pageStateBefore);
    EXPECT_NE(pageStateBefore, PAGE_STATE_FREE);
    EXPECT_EQ(runningAfterNo, 1u);
    // Escape: the shell asked once, over the page; its yes ended the loop and the
    // shutdown destroyed the window.
    EXPECT_EQ(engine->m_running, 0u);
    EXPECT_EQ(windows.WindowCount(), 0u);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].text, Sjis("[ 庭 ]を終了してもよろしいですか？"));
    EXPECT_EQ(boxes.Records()[0].caption, Sjis("確認"));
    // The page shown went into the backlog.
    ASSERT_EQ(engine->m_backlog.m_count, 1);
    EXPECT_EQ(std::string(engine->m_backlog.m_pages[0].m_text[0]), Sjis("　最初のページです。"));
}

// 64:0: a no lets the script go on to its next page; a close request meanwhile keeps the
// question; a yes ends the program.
TEST_F(QuitEndToEndTest, ScriptBoxGoesOnAfterNoAndEndsAfterYes) {
    WriteGame("0:0 z\"一\"\n64:0\n0:0 z\"二\"\n64:0\n0:0 z\"三\"\n");
    SetTheEngine(engine.get());
    ASSERT_EQ(engine->Init(0), 1u);
    RegisterMessageHandler(WM_CLOSE, OnClose);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            player.Advance(40);
            engine->Frame();
        }
    };
    auto click = [&](int x, int y, int button) {
        g_input.mouseX = x;
        g_input.mouseY = y;
        g_input.buttons[button].event = BUTTON_EVENT_DOWN;
        frames(1);
        g_input.buttons[button].event = BUTTON_EVENT_UP;
        frames(2);
    };
    frames(5);
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    click(100, 100, MOUSE_LEFT);  // completes the page
    click(100, 100, MOUSE_LEFT);  // goes on: the script opens its box
    frames(2);
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_CONFIRM);
    EXPECT_EQ(engine->m_confirmBox.m_state, CONFIRM_WAITING_SCRIPT);

    // The close button while the script asks: the same question stays, nothing else asks.
    Post(WM_CLOSE);
    EXPECT_TRUE(MainLoopTurn(*engine));
    frames(2);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_CONFIRM);
    EXPECT_TRUE(boxes.Records().empty());

    click(kNoX, kButtonY, MOUSE_LEFT);
    frames(3);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(std::string(engine->m_textBox.m_page.m_text[0]), Sjis("　二"));
    EXPECT_EQ(engine->m_running, 1u);

    click(100, 100, MOUSE_LEFT);
    click(100, 100, MOUSE_LEFT);
    frames(2);
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_CONFIRM);
    click(kYesX, kButtonY, MOUSE_LEFT);
    EXPECT_EQ(engine->m_running, 0u);
    EXPECT_EQ(std::string(engine->m_textBox.m_page.m_text[0]), Sjis("　二"));
    EXPECT_EQ(engine->m_backlog.m_count, 2);
    SetTheEngine(nullptr);
}

}  // namespace
