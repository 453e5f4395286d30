// The choice menu: its layout, the $map filter, and scripts played headless whose
// choices are clicked, with the return point, the window's buttons and the branch page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/message/message_window.h"
#include "scenario/message/select_layout.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "tests/scenario/script_run_fixture.h"
#include "tools/grp/grp_encoder.h"

namespace {

using testing_support::Sjis;

struct LayoutCase {
    std::int32_t n;
    std::uint16_t width;
    std::int16_t stepX;
    std::int16_t gapY;
    std::int32_t x0, y0, x1, y1;
};

TEST(SelectLayoutTest, ColumnAroundTheCentreHeight) {
    // Height 40 around y 300 on an 800-wide screen.
    const LayoutCase cases[] = {
        {1, 400, 0, 10, 200, 280, 200, 330},  // one choice centred on the height
        {2, 400, 0, 10, 200, 240, 200, 290},  // even: half a height more
        {3, 400, 0, 10, 200, 245, 200, 295},  // odd: half a gap
        {4, 400, 0, 10, 200, 180, 200, 230},
        {3, 401, 16, -5, 199, 267, 215, 302},  // halves toward zero, also of a negative gap
    };
    for (const LayoutCase& c : cases) {
        SelectLayout l;
        l.m_width = c.width;
        l.m_height = 40;
        l.m_centreY = 300;
        l.m_stepX = c.stepX;
        l.m_gapY = c.gapY;
        ChoicePlace p = l.First(c.n, 800);
        EXPECT_EQ(p.x, c.x0) << c.n;
        EXPECT_EQ(p.y, c.y0) << c.n;
        l.Next(&p);
        EXPECT_EQ(p.x, c.x1) << c.n;
        EXPECT_EQ(p.y, c.y1) << c.n;
    }
}

TEST(SelectLayoutTest, TextPlaceByAlignment) {
    SelectLayout l;
    l.m_width = 400;
    l.m_height = 40;
    l.m_fontSize = 20;
    l.m_textX = 6;
    l.m_textY = -2;
    const struct {
        std::uint16_t type;
        std::int32_t x;
    } cases[] = {
        {0, 6}, {3, 6}, {SELECT_TEXT_CENTRED, (400 - 80) / 2 + 6}, {SELECT_TEXT_RIGHT, 6 - 80 + 400}};
    for (const auto& c : cases) {
        l.m_textType = c.type;
        EXPECT_EQ(l.TextX(8), c.x) << c.type;  // 8 bytes, 10 pixels each
    }
    EXPECT_EQ(l.TextY(0), 8);
    EXPECT_EQ(l.TextY(2), 88);
}

// Two 400 x 40 choices 20 apart around y 250: (200, 190) and (200, 250). The window has
// a quick-save button at (720, 430).
const std::string kChoiceSystem = "[GAMESYSTEM]\r\n" + testing_support::kMessageWindowSection +
                                  "TWB_QSAVE=1,0,700,10,0,0,24,24\r\n"
                                  "[SELECT]\r\n"
                                  "SELECT_WIDTH=400\r\n"
                                  "SELECT_HEIGHT=40\r\n"
                                  "SELECT_POSY=250\r\n"
                                  "SELECT_NEXT_Y=20\r\n"
                                  "SELECT_TEXT_TYPE=1\r\n"
                                  "SELECT_TEXT_FONT_SIZE=20\r\n"
                                  "[END]\r\n";

// The rows of "sys_select": normal, hover, pressed.
constexpr std::uint32_t kNormalRow = 0x2040A0u, kHoverRow = 0x20A040u, kPressedRow = 0xA04020u;

const char kTwoWays[] =
    "16:20 u16 0 u8 2 z\"x 1東へ行く,east 2西へ行く,west\"\n"
    "*east\n"
    "0:0 z\"東の道\"\n"
    "16:1 u8 1 u8 1 z\"end\"\n"
    "*west\n"
    "0:0 z\"西の道\"\n"
    "*end\n"
    "0:0 z\"おわり\"\n";

class ChoiceMenuTest : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        grptool::Picture strip;
        strip.width = 400;
        strip.height = 120;
        for (std::uint32_t argb : {kNormalRow, kHoverRow, kPressedRow})
            strip.pixels.insert(strip.pixels.end(), 400 * 40, 0xFF000000u | argb);
        std::vector<std::uint8_t> grp;
        std::string error;
        ASSERT_TRUE(grptool::EncodeGrp(strip, grptool::EncodeOptions{}, &grp, &error)) << error;
        Write("system/sys_select.grp", std::string(grp.begin(), grp.end()));
    }
    void Begin(const std::string& source) {
        Start(source, kChoiceSystem.c_str());
        Frames(2);
    }
    std::int32_t ChoiceCount() const {
        return engine->m_buttonList.m_count - engine->m_textBox.m_windowButtonsWithBar;
    }
    const Button& ChoiceButton(int k) const {
        return engine->m_buttonList.m_buttons[engine->m_textBox.m_windowButtonsWithBar + k];
    }
    void ClickAt(int x, int y) {
        g_input.mouseX = x;
        g_input.mouseY = y;
        Click();
    }
    std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    std::string PageLine() const { return engine->m_textBox.m_page.m_text[0]; }
};

TEST_F(ChoiceMenuTest, FilterByMapShowsTheChoicesWhoseEntryIsSet) {
    Begin("0:0 z\"前置き\"\n");
    Engine& e = *engine;
    const std::int32_t windowButtons = e.m_buttonList.m_count;
    const std::string text = Sjis("x 1一つ目,a 1二つ目,b 1三つ目,c");
    e.m_vars.m_map[0] = 1;
    e.m_vars.m_map[2] = 1;
    ASSERT_EQ(e.ShowChoices(3, text.c_str(), 1), 0u) << "the menu opened: the script yields";
    ASSERT_EQ(ChoiceCount(), 2);
    EXPECT_EQ(std::string(ChoiceButton(0).m_text), Sjis("a,一つ目"));
    EXPECT_EQ(std::string(ChoiceButton(1).m_text), Sjis("c,三つ目"));
    // A column of two, each with its row of the text slot.
    EXPECT_EQ(ChoiceButton(0).m_image.m_current.m_position[1], 190.0f);
    EXPECT_EQ(ChoiceButton(1).m_image.m_current.m_position[1], 250.0f);
    EXPECT_EQ(ChoiceButton(1).m_labelRect.y, 40);
    const Button& b = ChoiceButton(1);
    EXPECT_EQ(b.m_id, UI_CODE_MENU_ITEM);
    EXPECT_EQ(b.m_tag, CHOICE_PAGE);
    EXPECT_EQ(b.m_group, SELECT_BUTTON_GROUP);
    EXPECT_EQ(b.m_kind, SW_ONE_TEXT);
    EXPECT_EQ(std::string(b.m_clickSound), "sse_052");
    const SystemScreen& page = e.m_pages[CHOICE_PAGE];
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CHOICE);
    EXPECT_EQ(e.m_pageWord, CHOICE_PAGE);
    EXPECT_EQ(page.m_savedUiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(page.m_firstRange.first, static_cast<std::uint32_t>(windowButtons));
    EXPECT_EQ(page.m_firstRange.end, static_cast<std::uint32_t>(windowButtons + 2));

    // Every entry 0: no menu and nothing changed; without the filter all three show.
    e.m_pages[CHOICE_PAGE].Reset();
    e.m_buttonList.CutBack(windowButtons);
    e.m_uiSubMode = UI_SUBMODE_MESSAGE;
    e.m_vars.m_map[0] = e.m_vars.m_map[2] = 0;
    EXPECT_EQ(e.ShowChoices(3, text.c_str(), 1), 1u);
    EXPECT_EQ(ChoiceCount(), 0);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(page.m_state, PAGE_STATE_FREE);
    EXPECT_EQ(e.ShowChoices(3, text.c_str(), 0), 0u);
    EXPECT_EQ(ChoiceCount(), 3);
}

// 16:22 filters by $map, which starts all 0 and 16:40 sets to 1; 16:20 never filters.
TEST_F(ChoiceMenuTest, ChoiceCommandsOpenTheMenuOrGoOn) {
    const struct {
        const char* prefix;
        const char* command;
        bool menu;
    } cases[] = {
        {"", "16:22", false},
        {"16:40\n", "16:22", true},
        {"", "16:20", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + c.command);
        TearDown();
        SetUp();
        Begin(std::string(c.prefix) + c.command +
              " u16 0 u8 2 z\"x 1はい,yes 1いいえ,no\"\n0:0 z\"先へ\"\n*yes\n0:0 z\"はい\"\n*no\n0:0 "
              "z\"いいえ\"\n");
        EXPECT_EQ(engine->m_uiSubMode, c.menu ? UI_SUBMODE_CHOICE : UI_SUBMODE_MESSAGE);
        EXPECT_EQ(ChoiceCount(), c.menu ? 2 : 0);
        if (!c.menu) {
            EXPECT_EQ(PageLine(), Sjis("　先へ"));
        }
    }
}

TEST_F(ChoiceMenuTest, SkipModeStopsAtTheChoiceWhenAsked) {
    for (std::uint8_t stop : {0, 1}) {
        TearDown();
        SetUp();
        Start(kTwoWays, kChoiceSystem.c_str());
        engine->m_vars.m_sys[40] = 1;  // unread commands are skipped too
        engine->m_vars.m_sys[41] = stop;
        engine->m_textBox.m_skipMode = 1;
        Frames(2);
        EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_CHOICE);
        EXPECT_EQ(engine->m_textBox.m_skipMode, stop ? 0u : 1u) << int(stop);
    }
}

// The click saves the return point (slot 998 holds the game at the choice), jumps to the
// label and ends the menu in the same frame; reading slot 998 offers the choice again.
TEST_F(ChoiceMenuTest, ClickJumpsToTheLabelAndSavesTheReturnPoint) {
    Begin(kTwoWays);
    Engine& e = *engine;
    ASSERT_EQ(ChoiceCount(), 2);
    EXPECT_EQ(SaveData::SlotExists(e, SAVE_SLOT_TEMP), 0u);
    g_input.mouseX = 300;
    g_input.mouseY = 260;
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
    Frame();
    EXPECT_EQ(SaveData::SlotExists(e, SAVE_SLOT_TEMP), 1u);
    EXPECT_EQ(e.m_buttonList.m_count, e.m_textBox.m_windowButtonsWithBar)
        << "the menu ended in the click's frame";
    EXPECT_EQ(e.m_pages[CHOICE_PAGE].m_state, PAGE_STATE_FREE);
    EXPECT_EQ(e.m_script.m_resume, 1u);
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
    Frames(2);
    EXPECT_EQ(PageLine(), Sjis("　西の道"));
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);

    ASSERT_EQ(SaveData::Read(e, SAVE_SLOT_TEMP, e.m_textBox.m_windowButtons), 1u);
    Frames(3);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CHOICE);
    EXPECT_EQ(ChoiceCount(), 2);
}

// A click on the window's own button leaves the menu open; the quick save it asks for is
// made by the menu, which then waits again with its choices.
TEST_F(ChoiceMenuTest, WindowButtonsKeepTheMenuAndQuickSaveReturnsToWaiting) {
    Begin(kTwoWays);
    Engine& e = *engine;
    ASSERT_EQ(ChoiceCount(), 2);
    ClickAt(725, 435);
    EXPECT_EQ(e.m_buttonList.m_clickedIndex, -1) << "the press frame is over";
    EXPECT_EQ(SaveData::SlotExists(e, SAVE_SLOT_QUICK), 1u);
    EXPECT_EQ(e.m_pages[CHOICE_PAGE].m_state, PAGE_STATE_REBUILT);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CHOICE);
    EXPECT_EQ(ChoiceCount(), 2);
    EXPECT_EQ(SaveData::SlotExists(e, SAVE_SLOT_TEMP), 0u);
    ClickAt(300, 200);
    Frames(2);
    EXPECT_EQ(PageLine(), Sjis("　東の道"));
}

// The choices show only with the window: hidden, they are not drawn, and a click beside
// them brings the window and the choices back without choosing.
TEST_F(ChoiceMenuTest, ChoicesShowWithTheWindow) {
    Begin(kTwoWays);
    Engine& e = *engine;
    const SystemScreen& page = e.m_pages[CHOICE_PAGE];
    MessageWindow::SetVisible(e, 0, 0);
    Frames(5);
    EXPECT_EQ(page.m_shown, 0u);
    EXPECT_NE(Pixel(202, 192), kNormalRow);
    ClickAt(100, 100);
    Frames(5);
    EXPECT_EQ(e.m_textBox.m_windowSettled, 1u);
    EXPECT_EQ(page.m_shown, 1u);
    EXPECT_EQ(page.m_state, PAGE_STATE_REBUILT);
    EXPECT_EQ(Pixel(202, 192), kNormalRow);
}

// The end and title states that the confirmation box leaves in the menu's page: the
// program ends, or the game restarts with the menu's buttons gone first.
TEST_F(ChoiceMenuTest, QuitAndTitleFromTheMenu) {
    Begin(kTwoWays);
    Engine& e = *engine;
    SystemScreen& page = e.m_pages[CHOICE_PAGE];
    page.m_state = PAGE_STATE_QUIT;
    Frame();
    EXPECT_EQ(e.m_running, 0u);
    e.m_running = 1;
    page.m_state = PAGE_STATE_TITLE;
    e.m_buttonList.m_firstDispatchIndex = 5;
    Frames(3);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CHOICE) << "the start script offers its choice again";
    EXPECT_EQ(ChoiceCount(), 2);
    EXPECT_EQ(e.m_buttonList.m_firstDispatchIndex, -1);
}

// A game saved while the choices were up comes back with them at once, without the
// load's transition (no page is drawn under one): the window in place with the page that
// stood under them, whole, with its speaker, and both choices on screen to click. Only commands that leave
// the text alone may stand between the page and the choices; after a label (which a jump may reach) no page
// is guessed.
TEST_F(ChoiceMenuTest, ALoadAtTheChoicesBringsBackThePageAndTheChoicesAtOnce) {
    const struct {
        const char* between;
        bool page;
    } cases[] = {
        {"48:0 u16 0 u16 100 z\"none\"\n80:1 u8 0 u8 2 u8 0 u16 1 u16 5\n", true},
        {"*ask\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        TearDown();
        SetUp();
        Begin(std::string("0:0 z\"はじめ\"\n0:2 z\"ミオ,道が二つに分かれている。\"\n") + c.between +
              kTwoWays);
        Engine& e = *engine;
        for (int i = 0; i < 8 && e.m_uiSubMode != UI_SUBMODE_CHOICE; ++i) ClickAt(100, 100);
        ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_CHOICE);
        const std::string page = PageLine();
        ASSERT_NE(page.find(Sjis("道が二つに")), std::string::npos);
        ASSERT_EQ(SaveData::Write(e, 5), 1u);
        ClickAt(300, 260);
        Frames(2);
        ASSERT_EQ(PageLine(), Sjis("　西の道"));

        e.m_vars.m_sys[10] = 1;  // transitions on: the load's own would take four seconds
        g_input.mouseX = 100;    // over no choice
        ASSERT_EQ(SaveData::Read(e, 5, e.m_textBox.m_windowButtons), 1u);
        Frame();
        EXPECT_FALSE(e.m_transition.InProgress()) << "no page is drawn under a transition";
        EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CHOICE);
        EXPECT_EQ(ChoiceCount(), 2);
        EXPECT_EQ(Pixel(202, 192), kNormalRow) << "the choices on screen";
        EXPECT_EQ(Pixel(202, 252), kNormalRow);
        const MessageTextBox& tb = e.m_textBox;
        EXPECT_EQ(tb.m_windowShown, 1u);
        EXPECT_EQ(tb.m_windowPicture.m_current.m_alpha, 1.0f) << "the window in place, not sliding";
        EXPECT_EQ(tb.m_windowPicture.m_keyCount, 0);
        if (c.page) {
            EXPECT_EQ(PageLine(), page);
            EXPECT_EQ(std::string(tb.m_page.m_name), Sjis("ミオ"));
            EXPECT_TRUE(tb.PageComplete()) << "the page whole, as it was left";
        } else {
            EXPECT_EQ(PageLine().find(Sjis("道が二つに")), std::string::npos);
        }
        // A click on a choice goes on as ever.
        e.m_vars.m_sys[10] = 0;
        ClickAt(300, 200);
        Frames(2);
        EXPECT_EQ(PageLine(), Sjis("　東の道"));
    }
}

// End to end: the two choices drawn over the window, the hovered one in its hover row,
// the click on the second and that branch's page.
TEST_F(ChoiceMenuTest, ClickOnTheSecondChoiceShowsTheSecondBranch) {
    Begin(kTwoWays);
    Engine& e = *engine;
    EXPECT_EQ(e.m_selectLayout.m_height, 40);
    EXPECT_EQ(e.m_selectLayout.m_fontSize, 20);
    EXPECT_EQ(Pixel(202, 192), kNormalRow);
    EXPECT_EQ(Pixel(202, 252), kNormalRow);
    EXPECT_EQ(Pixel(202, 188), 0u);
    g_input.mouseX = 300;
    g_input.mouseY = 270;
    Frame();
    EXPECT_EQ(Pixel(202, 252), kHoverRow);
    EXPECT_EQ(Pixel(202, 192), kNormalRow);

    // Each label in its row of the text slot, centred: 8 bytes of 10 pixels from x 160.
    TextTexture& labels = e.m_graphics.m_textSlots[SELECT_TEXT_SLOT];
    LockedRect r;
    ASSERT_TRUE(labels.Lock(&r));
    for (int row = 0; row < 2; ++row) {
        int left = 9999, right = -1;
        for (int y = row * 40; y < row * 40 + 40; ++y)
            for (int x = 0; x < 400; ++x)
                if (r.bits[y * r.pitch + x * 4 + 3] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(left, 158) << row;
        EXPECT_LE(left, 170) << row;
        EXPECT_GT(right, 220) << row;
        EXPECT_LE(right, 242) << row;
    }
    labels.Unlock();

    ClickAt(300, 270);
    Frames(6);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(PageLine(), Sjis("　西の道"));
    EXPECT_EQ(Pixel(202, 252), 0u) << "the choices are gone";
    Click();
    Click();
    Frames(2);
    EXPECT_EQ(PageLine(), Sjis("　おわり"));
}

}  // namespace
