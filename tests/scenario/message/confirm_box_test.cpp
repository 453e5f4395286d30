#include "scenario/message/confirm_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "platform/files.h"
#include "scenario/scene/game_screen.h"
#include "screens/system_screen.h"
#include "tests/scenario/message/confirm_box_fixture.h"

namespace {

using namespace testing_support;

class ConfirmBoxTest : public ConfirmBoxFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        g_input = ProgramInput{};
        Pack("srp.pac", {{"_system", std::string(kConfirmBoxSection) + "[END]\r\n"}});
        WriteBoxPictures({1, 2, 3, 4, 5, 6});
        StartEngine();
        engine->m_frameTime = 1000;
        engine->m_script.m_resume = 0;
    }
    void TearDown() override {
        g_input = ProgramInput{};
        SceneFixture::TearDown();
    }
    // The state the box finds: a save screen on page 8 in its idle state.
    void OverSaveScreen() {
        engine->m_uiSubMode = UI_SUBMODE_SAVE;
        engine->m_pageWord = 8;
        engine->m_pages[8].m_state = 259;
    }
    // One pass of the handler with the pointer at (x, y) and the buttons' states.
    void Step(int x, int y, std::uint8_t left, std::uint8_t right = INPUT_UP) {
        g_input.mouseX = x;
        g_input.mouseY = y;
        g_input.buttons[MOUSE_LEFT].state = left;
        g_input.buttons[MOUSE_RIGHT].state = right;
        engine->m_confirmBox.Update(*engine);
    }
    ConfirmBox& Box() { return engine->m_confirmBox; }
};

// Every box type answered yes and no, from a page and from the script: where the page,
// the script and the program stand afterwards.
TEST_F(ConfirmBoxTest, AnswersByTypeAndMode) {
    struct Row {
        const char* name;
        int type;
        std::uint16_t yesState;
        std::uint32_t pageMode;
        bool yes;
        std::uint16_t pageState;
        std::uint32_t resume, running;
    } rows[] = {
        {"quit from the window, yes", 1, 0xFFFF, 1, true, 0xFFFF, 0, 0},
        {"quit from the window, no", 1, 0xFFFF, 1, false, 259, 0, 1},
        {"end button, yes", 1, 0xFF01, 1, true, 0xFF01, 0, 1},
        {"end button, no", 1, 0xFF01, 1, false, 259, 0, 1},
        {"title, yes", 2, 0xFF03, 1, true, 0xFF03, 0, 1},
        {"title, no", 2, 0xFF03, 1, false, 259, 0, 1},
        {"overwrite, yes", 3, 32, 1, true, 32, 0, 1},
        {"overwrite, no", 3, 32, 1, false, 259, 0, 1},
        {"load, yes", 4, 48, 1, true, 48, 0, 1},
        {"load, no", 4, 48, 1, false, 259, 0, 1},
        {"delete, yes", 5, 64, 1, true, 64, 0, 1},
        {"delete, no", 5, 64, 1, false, 259, 0, 1},
        {"script, yes", 1, 0xFFFF, 0, true, 259, 0, 0},
        {"script, no", 1, 0xFFFF, 0, false, 259, 1, 1},
        {"script, other type, no", 4, 0xFFFF, 0, false, 259, 1, 1},
    };
    for (const Row& r : rows) {
        engine->m_running = 1;
        engine->m_script.m_resume = 0;
        OverSaveScreen();
        ASSERT_EQ(Box().Open(*engine, r.type, r.yesState, r.pageMode), 1u) << r.name;
        EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_CONFIRM);
        // The frame of opening tests no button, even one pressed right then.
        Step(r.yes ? kYesX : kNoX, kButtonY, INPUT_PRESSED);
        EXPECT_EQ(Box().m_open, 1u) << r.name;
        Step(r.yes ? kYesX : kNoX, kButtonY, INPUT_UP);
        Step(r.yes ? kYesX : kNoX, kButtonY, INPUT_PRESSED);
        // Closed in the frame of the answer, with what it found put back.
        EXPECT_EQ(Box().m_open, 0u) << r.name;
        EXPECT_EQ(Box().m_answer, r.yes ? 1u : 0u) << r.name;
        EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_SAVE) << r.name;
        EXPECT_EQ(engine->m_pageWord, 8) << r.name;
        EXPECT_EQ(engine->m_pages[8].m_state, r.pageState) << r.name;
        EXPECT_EQ(engine->m_script.m_resume, r.resume) << r.name;
        EXPECT_EQ(engine->m_running, r.running) << r.name;
        EXPECT_EQ(Box().Update(*engine), 0u) << r.name;
    }
}

// A no restores the page's state even when that is the free one: only a yes to the quit
// question ends the program (a script wait leaves page 11 free under the page word).
TEST_F(ConfirmBoxTest, NoOverAFreePageKeepsTheProgramRunning) {
    for (bool yes : {false, true}) {
        engine->m_uiSubMode = UI_SUBMODE_WAIT;
        engine->m_pageWord = 11;
        engine->m_pages[11].m_state = PAGE_STATE_FREE;
        ASSERT_EQ(Box().Open(*engine, CONFIRM_QUIT, CONFIRM_YES_QUIT, 1), 1u);
        Step(0, 0, INPUT_UP);
        Step(0, 0, INPUT_UP, INPUT_UP);
        Step(yes ? kYesX : kNoX, kButtonY, INPUT_PRESSED);
        EXPECT_EQ(Box().m_open, 0u);
        EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_WAIT);
        EXPECT_EQ(engine->m_pages[11].m_state, PAGE_STATE_FREE);
        EXPECT_EQ(engine->m_running, yes ? 0u : 1u) << yes;
    }
}

// Only a press on a button answers; a right click anywhere is a no unless yes was
// pressed in the same frame.
TEST_F(ConfirmBoxTest, WhatCountsAsAnAnswer) {
    struct Row {
        const char* name;
        int x, y;
        std::uint8_t left, right;
        std::uint32_t open, answer;
    } rows[] = {
        {"hover over yes", kYesX, kButtonY, INPUT_UP, INPUT_UP, 1, 0},
        {"held from before, over yes", kYesX, kButtonY, INPUT_HELD, INPUT_UP, 1, 0},
        {"released over yes", kYesX, kButtonY, INPUT_RELEASED, INPUT_UP, 1, 0},
        {"press beside the buttons", 420, kButtonY, INPUT_PRESSED, INPUT_UP, 1, 0},
        {"press on the right edge of yes", 370, 340, INPUT_PRESSED, INPUT_UP, 0, 1},
        {"right click anywhere", 10, 10, INPUT_UP, INPUT_PRESSED, 0, 0},
        {"right click over yes", kYesX, kButtonY, INPUT_UP, INPUT_PRESSED, 0, 0},
        {"yes pressed with a right click", kYesX, kButtonY, INPUT_PRESSED, INPUT_PRESSED, 0, 1},
        {"right button held", 10, 10, INPUT_UP, INPUT_HELD, 1, 0},
    };
    for (const Row& r : rows) {
        OverSaveScreen();
        if (Box().m_open) {
            // Close what the last row left open.
            Step(0, 0, INPUT_UP, INPUT_PRESSED);
            OverSaveScreen();
        }
        ASSERT_EQ(Box().Open(*engine, CONFIRM_OVERWRITE, 32, 1), 1u) << r.name;
        Step(0, 0, INPUT_UP);
        Step(r.x, r.y, r.left, r.right);
        EXPECT_EQ(Box().m_open, r.open) << r.name;
        EXPECT_EQ(Box().m_answer, r.answer) << r.name;
        if (!r.open) {
            EXPECT_EQ(engine->m_pages[8].m_state, r.answer ? 32 : 259) << r.name;
        }
    }
}

TEST_F(ConfirmBoxTest, OpenRefusesASecondQuestionAndAMissingPicture) {
    OverSaveScreen();
    ASSERT_EQ(Box().Open(*engine, CONFIRM_LOAD, 48, 1), 1u);
    engine->m_uiSubMode = UI_SUBMODE_SAVE;  // as if something else had written it
    EXPECT_EQ(Box().Open(*engine, CONFIRM_DELETE, 64, 0), 0u);
    EXPECT_EQ(Box().m_yesState, 48);
    EXPECT_EQ(Box().m_savedUiSubMode, UI_SUBMODE_SAVE);
    EXPECT_EQ(Box().m_state, CONFIRM_OPENED_PAGE);
    Step(0, 0, INPUT_UP);
    Step(0, 0, INPUT_UP, INPUT_PRESSED);
    ASSERT_EQ(Box().m_open, 0u);

    ASSERT_TRUE(plat::Files().Remove("system/sys_message_base_05.grp"));
    OverSaveScreen();
    EXPECT_EQ(Box().Open(*engine, CONFIRM_DELETE, 64, 1), 0u);
    EXPECT_EQ(Box().m_open, 0u);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_SAVE);
    EXPECT_EQ(engine->m_pages[8].m_state, 259);
}

// A guarded action waits under the question; when the box cannot ask, the page stays
// as it was, as after a no, and the action does not run unasked.
TEST_F(ConfirmBoxTest, AskBeforeHoldsTheActionUntilYes) {
    OverSaveScreen();
    SystemScreen* page = &engine->m_pages[8];
    ASSERT_EQ(Box().AskBefore(*engine, CONFIRM_OVERWRITE, 32, page), 1u);
    EXPECT_EQ(page->m_state, 32);
    EXPECT_EQ(Box().m_savedPageState, 259);
    Step(0, 0, INPUT_UP);
    Step(kYesX, kButtonY, INPUT_PRESSED);
    EXPECT_EQ(page->m_state, 32);

    ASSERT_TRUE(plat::Files().Remove("system/sys_message_button.grp"));
    OverSaveScreen();
    EXPECT_EQ(Box().AskBefore(*engine, CONFIRM_DELETE, 64, page), 0u);
    EXPECT_EQ(page->m_state, 259);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_SAVE);
    EXPECT_EQ(Box().AskBefore(*engine, CONFIRM_DELETE, 64, nullptr), 0u);
}

// The notice slides in from 50 above over 200 ms, stays a second, slides out below.
TEST_F(ConfirmBoxTest, NoticeSlidesInStaysAndLeaves) {
    Box().ShowNotice(*engine, CONFIRM_SAVED_NOTICE);
    ASSERT_EQ(Box().m_noticeActive, 1u);
    EXPECT_EQ(Box().m_noticeSlot, static_cast<std::uint32_t>(CONFIRM_NOTICE_SLOT));
    EXPECT_EQ(Box().m_open, 0u);
    const GraphicElement& at = Box().m_notice.m_current;
    EXPECT_EQ(at.m_position[1], 190.0f);
    EXPECT_EQ(at.m_alpha, 0.0f);
    EXPECT_EQ(at.m_rect[RECT_WIDTH], 300);
    struct Probe {
        std::uint32_t t;
        float y, alpha;
        std::uint32_t active;
    } probes[] = {
        {1100, 215, 0.5f, 1}, {1200, 240, 1.0f, 1},     {1700, 240, 1.0f, 1},
        {2300, 265, 0.5f, 1}, {2350, 277.5f, 0.25f, 1}, {2400, 290, 0.0f, 0},
    };
    for (const Probe& p : probes) {
        Box().UpdateAnimation(p.t);
        EXPECT_NEAR(at.m_position[1], p.y, 0.5f) << p.t;
        EXPECT_NEAR(at.m_alpha, p.alpha, 0.01f) << p.t;
        EXPECT_EQ(Box().m_noticeActive, p.active) << p.t;
    }
    // Without its picture nothing starts.
    ASSERT_TRUE(plat::Files().Remove("system/sys_message_base_06.grp"));
    Box().ShowNotice(*engine, CONFIRM_SAVED_NOTICE);
    EXPECT_EQ(Box().m_noticeActive, 0u);
}

// Frames far apart (a stall, a slow machine) never cut the notice off while it is shown
// whole: it goes on to its slide out and ends transparent.
TEST_F(ConfirmBoxTest, NoticeSlidesOutAfterLongGaps) {
    const struct {
        const char* name;
        std::vector<std::uint32_t> frames;
    } cases[] = {
        {"a stall in the stay", {1040, 1240, 2300, 2340, 2380}},
        {"a stall over the slide in and the stay", {1040, 2300, 2340, 2380}},
        {"one frame a second", {2000, 3000, 4000}},
        {"the first frame late", {3000, 3040, 3080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->m_frameTime = 1000;
        Box().ShowNotice(*engine, CONFIRM_SAVED_NOTICE);
        ASSERT_EQ(Box().m_noticeActive, 1u);
        const GraphicElement& at = Box().m_notice.m_current;
        std::uint32_t t = 0;
        for (std::uint32_t frame : c.frames) {
            Box().UpdateAnimation(t = frame);
            if (!Box().m_noticeActive) break;
        }
        for (int i = 0; i < 20 && Box().m_noticeActive; ++i) Box().UpdateAnimation(t += 40);
        EXPECT_EQ(Box().m_noticeActive, 0u);
        EXPECT_EQ(at.m_alpha, 0.0f) << "it leaves transparent, at " << t;
        EXPECT_EQ(at.m_position[1], 290.0f) << "below its place";
    }
}

TEST_F(ConfirmBoxTest, DrawShowsTheBoxAndItsButtonsOverEverything) {
    auto drawn = [&]() {
        GraphicsDevice& d = engine->m_graphics.m_device;
        EXPECT_EQ(d.BeginScene(1), 1);
        Box().Draw(*engine);
        std::vector<std::uint8_t> bgr(800 * 600 * 3);
        EXPECT_EQ(d.CaptureBackBuffer(bgr.data(), 0, 0, 800, 600), 1);
        d.EndScene(0);
        return bgr;
    };
    auto at = [](const std::vector<std::uint8_t>& bgr, int x, int y) {
        const std::uint8_t* p = &bgr[(y * 800 + x) * 3];
        return static_cast<std::uint32_t>(0xFF000000u | p[2] << 16 | p[1] << 8 | p[0]);
    };
    std::vector<std::uint8_t> closed = drawn();
    EXPECT_EQ(at(closed, 400, 260), 0xFF000000u);
    ASSERT_EQ(Box().Open(*engine, CONFIRM_QUIT, CONFIRM_YES_QUIT, 1), 1u);
    std::vector<std::uint8_t> open = drawn();
    EXPECT_EQ(at(open, 400, 260), kBoxColour);
    EXPECT_EQ(at(open, 249, 260), 0xFF000000u);
    EXPECT_EQ(at(open, kYesX, kButtonY), kYesColour);
    EXPECT_EQ(at(open, kNoX, kButtonY), kNoColour);
    EXPECT_EQ(at(open, 420, kButtonY), kBoxColour);
}

}  // namespace
