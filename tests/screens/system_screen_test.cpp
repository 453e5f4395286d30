#include "screens/system_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/debug.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/save_screen.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace testing_support;

constexpr char kTwoPages[] =
    "0:0 z\"最初のページです。\"\n"
    "0:0 z\"二ページ目\"\n";

class SystemScreenTest : public ScreenFixture {
protected:
    void StartGame() {
        for (const char* s : {"sse_011", "sse_012"}) WriteTone(std::string("sse/") + s + ".wav");
        Start(kTwoPages, (kScreenTestSystem + "[END]\r\n").c_str());
        Frames(10);
        ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
        engine->m_script.m_resume = 0;
    }
    std::string FirstLine() const { return engine->m_textBox.m_page.m_text[0]; }
    std::string SystemSound() const { return engine->m_channels[SOUND_CH_SYSTEM].name; }
};

// A script that asks for an extra whose definition file is missing goes on, and stderr
// names the file.
TEST_F(SystemScreenTest, AMissingExtraDefinitionIsNamedOnStderr) {
    const struct {
        const char* command;
        const char* file;
    } cases[] = {
        {"80:100 z\"game1\"", "_mg_sys"},
        {"64:62", "_charaview"},
        {"16:92 u16 0 u16 0 z\"RING\"", "_ring_select"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string said;
        plat::SetDebugRecord(&said);
        Start(std::string(c.command) + "\n0:0 z\"次のページ\"\n", (kScreenTestSystem + "[END]\r\n").c_str());
        EXPECT_TRUE(ReachPage("　次のページ", 20));
        plat::SetDebugRecord(nullptr);
        EXPECT_NE(said.find(std::string("belmoran: ") + c.file + ": definition file not found"),
                  std::string::npos)
            << said;
        TearDown();
        SetUp();
    }
}

// The configuration screen's life, opened by the player (0) and by a script (1): the
// fades with their sounds, the right click that only the idle state hears, and a close
// that gives back the message window's sub-mode, page word and buttons.
TEST_F(SystemScreenTest, PageLifecycleByOpenArgument) {
    for (std::uint32_t argument : {0u, 1u}) {
        SCOPED_TRACE(argument);
        StartGame();
        Engine& e = *engine;
        const std::string page1 = FirstLine();
        const std::int32_t buttons = e.m_buttonList.m_count;
        SystemScreen& p =
            OpenScreen(CONFIG_PAGE, PAGE_SERVES_CONFIG, UI_SUBMODE_CONFIG, PAGE_STATE_CONFIG_IDLE, argument,
                       "sse_011", {{300, 300, SW_ONE, 0, 0x123456}});
        EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CONFIG);
        EXPECT_EQ(e.m_pageWord, CONFIG_PAGE);
        EXPECT_EQ(e.m_buttonList.m_count, buttons + 1);
        EXPECT_EQ(e.m_textBox.m_windowShown, 0u) << "the window goes at once";
        EXPECT_EQ(SystemSound(), "sse_011");
        RightClick();
        EXPECT_EQ(p.m_state, PAGE_STATE_FADE_IN) << "the opening fade does not hear it";
        EXPECT_GT(p.m_fade.m_current.m_alpha, 0.0f);
        EXPECT_LT(p.m_fade.m_current.m_alpha, 1.0f);
        ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
        EXPECT_FLOAT_EQ(p.m_fade.m_current.m_alpha, 1.0f);
        RightClick();
        EXPECT_EQ(p.m_state, PAGE_STATE_CLOSE_FADE);
        EXPECT_EQ(SystemSound(), "sse_012");
        ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_FREE));
        EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
        EXPECT_EQ(e.m_pageWord, MESSAGE_PAGE);
        EXPECT_EQ(e.m_buttonList.m_count, buttons);
        EXPECT_EQ(e.m_buttonList.m_firstDispatchIndex, -1);
        EXPECT_EQ(e.m_textBox.m_windowShown, argument == 0 ? 1u : 0u);
        EXPECT_EQ(e.m_script.m_resume, argument);
        Frames(5);
        EXPECT_EQ(FirstLine() != page1, argument == 1) << "only a script's screen lets it go on";
        TearDown();
        SetUp();
    }
}

// A press on the screen's own button acts and never reaches the message underneath.
TEST_F(SystemScreenTest, TheGameButtonClosesAtOnceWithoutAdvancing) {
    StartGame();
    Engine& e = *engine;
    SystemScreen& p = OpenScreen(CONFIG_PAGE, PAGE_SERVES_CONFIG, UI_SUBMODE_CONFIG, PAGE_STATE_CONFIG_IDLE,
                                 0, "", {{300, 300, SW_ONE, 0, UI_CODE_GAME}});
    ClickAt(310, 310);
    EXPECT_EQ(p.m_state, PAGE_STATE_FADE_IN) << "the button takes no input while its parent fades";
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    const std::uint16_t messageState = e.m_pages[MESSAGE_PAGE].m_state;
    ClickAt(310, 310);
    EXPECT_EQ(p.m_state, PAGE_STATE_FREE);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(e.m_pages[MESSAGE_PAGE].m_state, messageState);
    EXPECT_EQ(e.m_script.m_resume, 0u);
}

// The first click completes the page, the next lets the script go on; over a hidden
// window that click only brings the window back.
TEST_F(SystemScreenTest, MessagePageCompletesThenResumesOrOnlyShowsTheWindow) {
    StartGame();
    Engine& e = *engine;
    const std::string page1 = FirstLine();
    Click();
    ASSERT_EQ(e.m_pages[MESSAGE_PAGE].m_state, PAGE_STATE_COMPLETE);
    EXPECT_EQ(FirstLine(), page1);
    MessageWindow::SetVisible(e, 0, 1);
    Click();
    EXPECT_EQ(e.m_textBox.m_windowShown, 1u);
    EXPECT_EQ(FirstLine(), page1);
    Frames(5);
    Click();
    Frames(2);
    EXPECT_NE(FirstLine(), page1);
}

// The open pages over the game screen: the base picture in the fade's alpha, the used
// sprites (5 to 9 over 0 to 4), nothing of a page that is not shown.
TEST_F(SystemScreenTest, DrawShowsTheOpenPagesInTheirOrder) {
    WriteGrp("system/sys_test_base.grp", 800, 600, 0xFFFF0000u);
    WriteGrp("system/sys_test_low.grp", 100, 100, 0xFF00FF00u);
    WriteGrp("system/sys_test_high.grp", 50, 50, 0xFF0000FFu);
    StartGame();
    Engine& e = *engine;
    SystemScreen& p =
        OpenScreen(CONFIG_PAGE, PAGE_SERVES_CONFIG, UI_SUBMODE_CONFIG, PAGE_STATE_CONFIG_IDLE, 0, "");
    ASSERT_EQ(LoadImageToSlot(e, "sys_test_base", 2128, RES_SYSTEM), 1u);
    ASSERT_EQ(LoadImageToSlot(e, "sys_test_low", 2138, RES_SYSTEM), 1u);
    ASSERT_EQ(LoadImageToSlot(e, "sys_test_high", 2143, RES_SYSTEM), 1u);
    for (int k : {0, 5}) {
        p.m_sprites[k].SetSourceRect(0, 0, k == 0 ? 100 : 50, k == 0 ? 100 : 50);
        p.m_sprites[k].SetPosition(100, 100, 0);
        p.m_sprites[k].SetAlphaValue(1.0f);
        p.m_sprites[k].Update(e.m_frameTime, 1);
        p.m_spriteUsed[k] = 1;
    }
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    auto drawn = [&]() {
        GraphicsDevice& d = e.m_graphics.m_device;
        EXPECT_EQ(d.BeginScene(1), 1);
        e.DrawSystemScreens();
        std::vector<std::uint8_t> bgr(800 * 600 * 3);
        EXPECT_EQ(d.CaptureBackBuffer(bgr.data(), 0, 0, 800, 600), 1);
        d.EndScene(0);
        return bgr;
    };
    auto at = [](const std::vector<std::uint8_t>& f, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 800 + x) * 3;
        return static_cast<std::uint32_t>(f[i + 2]) << 16 | f[i + 1] << 8 | f[i];
    };
    std::vector<std::uint8_t> f = drawn();
    EXPECT_EQ(at(f, 700, 50), 0xFF0000u);
    EXPECT_EQ(at(f, 180, 180), 0x00FF00u);
    EXPECT_EQ(at(f, 120, 120), 0x0000FFu) << "sprite 5 over sprite 0";
    p.m_shown = 0;
    f = drawn();
    EXPECT_EQ(at(f, 700, 50), 0u);
}

class PageStepTest : public GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        g_input = ProgramInput{};
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        engine.reset();
        g_input = ProgramInput{};
        GameFolderFixture::TearDown();
    }
    // One step of page with the wheel (+1 away from the user, -1 towards).
    void Step(SystemScreen& page, int wheel = 0, std::uint8_t right = INPUT_UP) {
        g_input.wheel = wheel;
        g_input.buttons[MOUSE_RIGHT].state = right;
        page.Step(*engine, 0, 1000);
        g_input = ProgramInput{};
    }
    std::unique_ptr<Engine> engine;
};

// The wheel turns the slot pages round; a page count the section left out is one page,
// so no page and no slot number goes below the first.
TEST_F(PageStepTest, TheWheelTurnsSlotPagesRound) {
    SystemScreen& p = engine->m_pages[SAVE_PAGE];
    p.BeginOpen(*engine, PAGE_SERVES_SAVE, PAGE_STATE_SLOTS_IDLE, PAGE_STATE_START_CLOSE);
    p.m_pageCount = 3;
    p.m_screenCounter = 6;
    p.m_state = PAGE_STATE_SLOTS_IDLE;
    Step(p, +1);
    EXPECT_EQ(p.m_page, 2);
    EXPECT_EQ(p.m_state, PAGE_STATE_REBUILD);
    Step(p);
    EXPECT_EQ(p.m_state, PAGE_STATE_SLOTS_IDLE);
    SaveScreen::SelectSlot(*engine, 1);
    EXPECT_EQ(engine->m_saveLayout.m_selectedSlot, 13u);
    Step(p, -1);
    EXPECT_EQ(p.m_page, 0);
    Step(p);
    p.m_pageCount = 0;
    Step(p, +1);
    EXPECT_EQ(p.m_page, 0);
    p.m_page = -4;
    SaveScreen::SelectSlot(*engine, 2);
    EXPECT_EQ(engine->m_saveLayout.m_selectedSlot, 2u);
    p.m_page = 0;
    p.m_state = PAGE_STATE_SLOTS_IDLE;
    Step(p, 0, INPUT_PRESSED);
    EXPECT_EQ(p.m_state, PAGE_STATE_START_CLOSE);
}

// The closing of each screen that fades out: the closing fade of its sprites, then the
// close in the state the fade left.
TEST_F(PageStepTest, ClosingByScreen) {
    struct Row {
        std::uint16_t subCommand;
        std::uint16_t fading;
    } rows[] = {
        {PAGE_SERVES_CONFIG, PAGE_STATE_CLOSE_FADE},
        {PAGE_SERVES_BACKLOG, PAGE_STATE_CLOSE_FADE},
        {PAGE_SERVES_SAVE, PAGE_STATE_CLOSE_FADE_SPRITES},
        {PAGE_SERVES_LOAD, PAGE_STATE_CLOSE_FADE_SPRITES},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.subCommand);
        engine->m_uiSubMode = UI_SUBMODE_MESSAGE;
        engine->m_pageWord = MESSAGE_PAGE;
        SystemScreen& p = engine->m_pages[CONFIG_PAGE];
        p.BeginOpen(*engine, r.subCommand, PAGE_STATE_CONFIG_IDLE, PAGE_STATE_START_CLOSE);
        p.m_resumeOnClose = 0;
        p.TakeOver(*engine, CONFIG_PAGE, UI_SUBMODE_CONFIG, "");
        p.m_state = PAGE_STATE_START_CLOSE;
        p.Step(*engine, 0, 1000);
        EXPECT_EQ(p.m_state, r.fading);
        EXPECT_EQ(p.m_cancelState, PAGE_STATE_CLOSE);
        p.Step(*engine, 0, 1200);
        EXPECT_EQ(p.m_state, r.fading) << "still fading";
        p.Step(*engine, 0, 1500);
        EXPECT_EQ(p.m_state, PAGE_STATE_CLOSE);
        p.Step(*engine, 0, 1540);
        EXPECT_EQ(p.m_state, PAGE_STATE_FREE);
        EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
        EXPECT_EQ(SystemScreen::Close(*engine, &p), 0u) << "a second close does nothing";
    }
}

// Closing back to another screen keeps the window away; back to the choices brings it.
TEST_F(PageStepTest, CloseRestoresTheScreenUnderneath) {
    Engine& e = *engine;
    for (std::uint16_t under : {UI_SUBMODE_EXTRA, UI_SUBMODE_CHOICE}) {
        e.m_uiSubMode = under;
        e.m_pageWord = under == UI_SUBMODE_EXTRA ? EXTRA_PAGE : CHOICE_PAGE;
        e.m_textBox.m_windowShown = under == UI_SUBMODE_EXTRA ? 1 : 0;
        SystemScreen& p = e.m_pages[SAVE_PAGE];
        p.BeginOpen(e, PAGE_SERVES_SAVE, PAGE_STATE_SLOTS_IDLE, PAGE_STATE_START_CLOSE);
        p.m_windowOnClose = 1;
        p.m_state = PAGE_STATE_CLOSE;
        p.m_savedUiSubMode = under;
        p.m_savedPageWord = e.m_pageWord;
        e.m_buttonList.m_firstDispatchIndex = 7;
        p.Step(e, 0, 1000);
        EXPECT_EQ(e.m_uiSubMode, under);
        EXPECT_EQ(e.m_textBox.m_windowShown, under == UI_SUBMODE_CHOICE ? 1u : 0u);
        EXPECT_EQ(e.m_textBox.m_windowSettled, e.m_textBox.m_windowShown) << "at once";
        EXPECT_EQ(e.m_buttonList.m_firstDispatchIndex, -1);
    }
}

// The end states: quitting ends the main loop and keeps the page; a save over the system
// file never happens.
TEST_F(PageStepTest, QuitAndTheSystemFileGuard) {
    SystemScreen& p = engine->m_pages[SAVE_PAGE];
    p.BeginOpen(*engine, PAGE_SERVES_SAVE, PAGE_STATE_SLOTS_IDLE, PAGE_STATE_START_CLOSE);
    p.m_state = PAGE_STATE_QUIT;
    Step(p);
    EXPECT_EQ(engine->m_running, 0u);
    EXPECT_EQ(p.m_state, PAGE_STATE_QUIT);
    engine->m_saveLayout.m_selectedSlot = 0;
    p.m_state = PAGE_STATE_SAVE;
    Step(p);
    EXPECT_EQ(p.m_state, PAGE_STATE_REBUILD);
    EXPECT_FALSE(SaveData::SlotExists(*engine, 0));
}

}  // namespace
