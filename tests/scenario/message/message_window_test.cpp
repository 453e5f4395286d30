/*
 * Runs the message window on a real Engine that reads its configuration from a "_system" packed by
 * each test. Make packs the files, creates the engine and loads the window; Show then passes a
 * message in as a text command would, and Frame runs HandleInput once at a chosen time. Nothing is
 * revealed until the window has finished sliding in, so most page tests let it settle first. Input
 * comes from the global g_input and the engine's key table, and the player's settings are bytes of
 * m_vars.m_sys. The results are read from the text box, the message page and the button list.
 */
#include "scenario/message/message_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "platform/messages.h"
#include "scenario/scene/game_screen.h"
#include "screens/system_screen.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

using testing_support::Sjis;

// Neighbouring positions and sizes differ, so that two keys read in each other's place fail a
// check. In a TWB_ row the first number switches the button on, the second puts it on the bar (1)
// or on the window (0), and the last two are its width and height. TWB_JUMP is off and must yield
// no button. The rows are out of key order on purpose, since the list has to come out sorted.
const char kWindowSection[] =
    "[MESSAGEWINDOW]\r\n"
    "MW_DRAW_POS_X=20\r\n"
    "MW_DRAW_POS_Y=400\r\n"
    "MW_DRAW_WIDTH=760\r\n"
    "MW_DRAW_HEIGHT=180\r\n"
    "TEXT_FONT_NAME=ＭＳ 明朝\r\n"
    "TEXT_FONT=20\r\n"
    "TEXT_FONT_WEIGHT=700\r\n"
    "TEXT_MAX=40\r\n"
    "TEXT_FRONT_H=2\r\n"
    "TEXT_BACK_H=4\r\n"
    "TEXT_BRACKETS_H=2\r\n"
    "TEXT_COLOR=0x102030\r\n"
    "TEXT_READ_COLOR=0x808080\r\n"
    "TEXT_DRAW_POS_X=40\r\n"
    "TEXT_DRAW_POS_Y=50\r\n"
    "TEXT_DRAW_NEXT=30\r\n"
    "NAME_DRAW_TYPE=1\r\n"
    "NP_DRAW_POS_X=11\r\n"
    "NP_DRAW_POS_Y=12\r\n"
    "NAME_DRAW_PLUS_X=13\r\n"
    "NAME_DRAW_PLUS_Y=14\r\n"
    "NP_DRAW_WIDTH=150\r\n"
    "NP_DRAW_HEIGHT=32\r\n"
    "CW_DRAW_PAT=4\r\n"
    "CW_DRAW_POS_X=700\r\n"
    "CW_DRAW_POS_Y=150\r\n"
    "CW_DRAW_WIDTH=16\r\n"
    "CW_DRAW_HEIGHT=18\r\n"
    "CW_DRAW_TIME=100\r\n"
    "FACE_WINDOW_FLAG=1\r\n"
    "FACE_CMP_SIZE=3\r\n"
    "FACE_POS_X=80\r\n"
    "FACE_POS_Y=170\r\n"
    "TEXT_BUTTON_TYPE=2\r\n"
    "TWM_WIDTH=200\r\n"
    "TWM_HEIGHT=40\r\n"
    "TWB_SHOTCAMERA=1,0,600,10,72,0,24,24\r\n"
    "TWB_QSAVE=1,1,70,5,120,0,24,24\r\n"
    "TWB_CLOSE=1,0,700,10,0,0,24,24\r\n"
    "TWB_AUTO=1,1,10,5,24,0,24,24\r\n"
    "TWB_SKIP=1,0,650,10,48,0,24,24\r\n"
    "TWB_JUMP=0,0,1,1,1,1,1,1\r\n"
    "TWB_VOICE=1,1,40,5,96,0,24,24\r\n"
    "TWB_SAVE=1,0,550,10,0,24,24,24\r\n"
    "VULGAR_WORD_COLOR=0x00FF00\r\n"
    "[END]\r\n";

// Holds the engine and the message buffers of one test. A test calls Make before anything else
// here, because the other helpers use the engine without checking that it exists.
class MessageWindowTest : public testing_support::GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        // g_input is global and outlives a test, so a pointer left over the bar would slide it out
        // in the next one.
        g_input = ProgramInput{};
    }
    void TearDown() override {
        // The engine goes before the base fixture takes down what it was built on.
        engine.reset();
        g_input = ProgramInput{};
        GameFolderFixture::TearDown();
    }
    // The files have to be written before the engine is made and the images are loaded. The listed
    // words contain an empty line between two words, which the tests count as well.
    void Make(const std::string& windowSection = kWindowSection) {
        Pack("srp.pac", {{"_system", Sjis(windowSection.c_str())},
                         {"_vulgarword", Sjis("[VULGARWORD]\r\nばか\r\n\r\nアホ\r\n[END]\r\n")}});
        WriteTone("voice/v001.wav");
        engine = std::make_unique<Engine>();
        engine->m_sound.Init(plat::kNoWindow, 0);
        // This reads the configuration as well as the images: the tests find the values of
        // "_system" in the text box after this one call.
        MessageWindow::LoadImages(*engine);
    }
    // A message as a text command shows it.
    void Show(const char* utf8Text, const char* utf8Name = "", const char* voice = "") {
        // ShowMessage may write player names into these buffers, so they are writable copies. They
        // are members and therefore still there when the later frames run.
        std::snprintf(text, sizeof text, "%s", Sjis(utf8Text).c_str());
        std::snprintf(name, sizeof name, "%s", Sjis(utf8Name).c_str());
        MessageWindow::ShowMessage(*engine, text, sizeof text, name, sizeof name, voice);
    }
    // One frame of HandleInput at time now with the given input.
    void Frame(std::uint32_t now, std::uint32_t advance = 0) {
        // HandleInput measures the slides by m_frameTime, so the time is set first. Afterwards the
        // right button, the wheel and the space key are released, which makes each of them last
        // one frame. The mouse position stays until a test moves it, and a left click is passed as
        // advance.
        engine->m_frameTime = now;
        MessageWindow::HandleInput(*engine, advance);
        g_input.buttons[MOUSE_RIGHT].state = INPUT_UP;
        g_input.wheel = 0;
        engine->m_input.m_keys[VK_SPACE] = INPUT_UP;
    }
    // Lets the window's slide end.
    void Settle(std::uint32_t now) {
        // The frames are 200 ms apart and the window's slide takes 100, so the second one finds it
        // over.
        Frame(now);
        Frame(now + 200);
    }
    std::uint16_t PageState() const { return engine->m_pages[MESSAGE_PAGE].m_state; }
    // With kWindowSection the indexes are fixed: 0 CLOSE, 1 SKIP, 2 SAVE, 3 SHOTCAMERA, 4 AUTO, 5
    // VOICE, 6 QSAVE.
    const Button& ButtonAt(int i) const { return engine->m_buttonList.m_buttons[i]; }

    std::unique_ptr<Engine> engine;
    char text[1024] = {};
    char name[256] = {};
};

TEST_F(MessageWindowTest, ConfigurationFillsTheTextBoxAndPlacesTheHiddenWindow) {
    Make();
    const MessageTextBox& tb = engine->m_textBox;
    EXPECT_EQ(tb.m_windowX, 20);
    EXPECT_EQ(tb.m_windowY, 400);
    EXPECT_EQ(std::string(tb.m_fontFace), Sjis("ＭＳ 明朝"));
    EXPECT_EQ(tb.m_fontSize, 20);
    EXPECT_EQ(tb.m_fontWeight, 700);
    // The line is the sum of the four counts: 40 + 2 + 4 + 2. The head takes columns 0 to 1, the
    // body 2 to 41, the tail 42 to 45 and the brackets 46 to 47, so the columns checked below are
    // the first of their class or the first past the end.
    EXPECT_EQ(tb.m_lineBytes, 48);
    EXPECT_EQ(tb.m_columnClasses[0], COLUMN_HEAD);
    EXPECT_EQ(tb.m_columnClasses[42], COLUMN_TAIL);
    EXPECT_EQ(tb.m_columnClasses[46], COLUMN_BRACKET);
    EXPECT_EQ(tb.m_columnClasses[48], COLUMN_PAST_END);
    EXPECT_EQ(tb.m_textColour, 0x102030u);
    EXPECT_EQ(tb.m_readTextColour, 0x808080u);
    EXPECT_EQ(tb.m_textX, 40);
    EXPECT_EQ(tb.m_textY, 50);
    EXPECT_EQ(tb.m_lineHeight, 30);
    EXPECT_EQ(tb.m_nameDrawType, 1);
    EXPECT_EQ(tb.m_namePlateX, 11);
    EXPECT_EQ(tb.m_namePlateY, 12);
    EXPECT_EQ(tb.m_namePlusX, 13);
    EXPECT_EQ(tb.m_namePlusY, 14);
    EXPECT_EQ(tb.m_namePlateWidth, 150);
    EXPECT_EQ(tb.m_namePlateHeight, 32);
    EXPECT_EQ(tb.m_clickWaitFrames, 4);
    EXPECT_EQ(tb.m_clickWaitX, 700);
    EXPECT_EQ(tb.m_clickWaitY, 150);
    EXPECT_EQ(tb.m_clickWaitWidth, 16);
    EXPECT_EQ(tb.m_clickWaitHeight, 18);
    EXPECT_EQ(tb.m_clickWaitTime, 100u);
    EXPECT_EQ(engine->m_vars.m_sys[15], 1);
    EXPECT_EQ(tb.m_faceCompareLength, 3u);
    EXPECT_EQ(tb.m_faceX, 80);
    EXPECT_EQ(tb.m_faceY, 170);
    EXPECT_EQ(tb.m_listedWordColour, 0x00FF00u);
    // Empty lines of the list are kept (they match nothing).
    ASSERT_EQ(tb.m_listedWords.m_count, 3);
    EXPECT_EQ(std::string(tb.m_listedWords.m_lines[0]), Sjis("ばか"));

    // Loading puts the window at its configured place but leaves it invisible: alpha 0, neither
    // shown nor settled. The first SetVisible brings it out.
    const GraphicElement& w = tb.m_windowPicture.m_current;
    EXPECT_EQ(w.m_position[0], 20.0f);
    EXPECT_EQ(w.m_position[1], 400.0f);
    EXPECT_EQ(w.m_alpha, 0.0f);
    EXPECT_EQ(w.m_rect[RECT_WIDTH], 760);
    EXPECT_EQ(w.m_rect[RECT_HEIGHT], 180);
    EXPECT_EQ(tb.m_windowShown, 0u);
    EXPECT_EQ(tb.m_windowSettled, 0u);
}

TEST_F(MessageWindowTest, PlayerFontAndMissingKeysKeepTheirValues) {
    // Make is not used here because the player's font has to be in the text box before the
    // configuration is read.
    Pack("srp.pac", {{"_system", "[MESSAGEWINDOW]\r\nTEXT_FONT=20\r\n[END]\r\n"}});
    engine = std::make_unique<Engine>();
    std::snprintf(engine->m_textBox.m_playerFontFace, kFontFaceSize, "Mine");
    engine->m_textBox.m_playerFontSize = 28;
    MessageWindow::LoadImages(*engine);
    const MessageTextBox& tb = engine->m_textBox;
    // The player's face and size win over TEXT_FONT=20. The values further down have no key in the
    // section and keep what the text box started with.
    EXPECT_STREQ(tb.m_fontFace, "Mine");
    EXPECT_EQ(tb.m_fontSize, 28);
    EXPECT_EQ(tb.m_lineBytes, 56);
    EXPECT_EQ(tb.m_lineHeight, 36);
    EXPECT_EQ(tb.m_textColour, 0xFFFFFFu);
    EXPECT_EQ(tb.m_listedWordColour, 0xFF0000u);
    EXPECT_EQ(tb.m_listedWords.m_count, 0);
    // Without TWB_ keys no button is made.
    EXPECT_EQ(engine->m_buttonList.m_count, 0);
}

// Sizes past the screen (800 x 600) are the screen's; a negative one is 0.
TEST_F(MessageWindowTest, SizesAreKeptToTheScreen) {
    // The numbers are far out of range on both sides. Kept as they are, the largest would not even
    // fit the 16-bit fields such sizes often go into, so they have to be limited before they are
    // stored.
    Make(
        "[MESSAGEWINDOW]\r\nMW_DRAW_WIDTH=2147483647\r\nMW_DRAW_HEIGHT=-5\r\nTEXT_FONT=30000\r\n"
        "TEXT_DRAW_NEXT=65535\r\nNP_DRAW_WIDTH=9000\r\nNP_DRAW_HEIGHT=601\r\nCW_DRAW_WIDTH=801\r\n"
        "CW_DRAW_HEIGHT=65535\r\nTEXT_BUTTON_TYPE=4\r\nTWM_WIDTH=65535\r\nTWM_HEIGHT=40000\r\n"
        "TWB_AUTO=1,0,0,0,0,0,1000000000,-3\r\n[END]\r\n");
    const MessageTextBox& tb = engine->m_textBox;
    const GraphicElement& w = tb.m_windowPicture.m_current;
    EXPECT_EQ(w.m_rect[RECT_WIDTH], 800);
    EXPECT_EQ(w.m_rect[RECT_HEIGHT], 0);
    // The font size and the line height are both measured down the screen, so their limit is 600,
    // not 800.
    EXPECT_EQ(tb.m_fontSize, 600);
    EXPECT_EQ(tb.m_lineHeight, 600);
    EXPECT_EQ(tb.m_namePlateWidth, 800);
    EXPECT_EQ(tb.m_namePlateHeight, 600);
    EXPECT_EQ(tb.m_clickWaitWidth, 800);
    EXPECT_EQ(tb.m_clickWaitHeight, 600);
    EXPECT_EQ(tb.m_barWidth, 800);
    EXPECT_EQ(tb.m_barHeight, 600);
    // The bar's hot rectangle stays on the screen.
    EXPECT_EQ(tb.m_barRect.x, 0);
    // Type 4 puts the bar into the bottom right corner, at the screen size less its own: 800 - 800
    // and 600 - 600. With the unlimited width the rectangle would begin far to the left of the
    // screen.
    EXPECT_EQ(tb.m_barRect.y, 0);
    EXPECT_EQ(tb.m_barRect.width, 800);
    EXPECT_EQ(tb.m_barRect.height, 600);
    ASSERT_EQ(engine->m_buttonList.m_count, 1);
    // A button's source rectangle is limited in the same way: 1000000000 becomes 800 and -3
    // becomes 0.
    EXPECT_EQ(ButtonAt(0).m_sourceRect.width, 800);
    EXPECT_EQ(ButtonAt(0).m_sourceRect.height, 0);

    // A font the player chose is kept to the screen too.
    engine->m_textBox.m_playerFontSize = 70000;
    // The configuration can be read again on a living engine, and the player's size passes the
    // same limit as the configured one.
    MessageWindow::LoadConfig(*engine);
    EXPECT_EQ(tb.m_fontSize, 600);
}

TEST_F(MessageWindowTest, WindowButtonsComeFirstThenTheBarsInKeyOrder) {
    Make();
    const MessageTextBox& tb = engine->m_textBox;
    // Window: CLOSE, SKIP, SAVE, SHOTCAMERA (key order, not file order); bar: AUTO, VOICE, QSAVE.
    const std::uint32_t ids[] = {TWB_CLOSE_ID, TWB_SKIP_ID,  TWB_SAVE_ID, TWB_SHOTCAMERA_ID,
                                 TWB_AUTO_ID,  TWB_VOICE_ID, TWB_QSAVE_ID};
    ASSERT_EQ(engine->m_buttonList.m_count, 7);
    // The second count includes the first: the buttons 0 to 3 are the window's, and the bar's run
    // from 4 up to, but not including, 7.
    EXPECT_EQ(tb.m_windowButtons, 4);
    EXPECT_EQ(tb.m_windowButtonsWithBar, 7);
    for (int i = 0; i < 7; ++i) {
        const Button& b = ButtonAt(i);
        EXPECT_EQ(b.m_id, ids[i]) << i;
        EXPECT_EQ(b.m_kind, SW_ONE) << i;
        EXPECT_EQ(b.m_tag, 1) << i;
        EXPECT_EQ(b.m_group, i < 4 ? WINDOW_BUTTON_GROUP : BAR_BUTTON_GROUP) << i;
        EXPECT_EQ(b.m_parent, i < 4 ? &tb.m_windowPicture : &tb.m_barPicture) << i;
    }
    EXPECT_STRNE(ButtonAt(0).m_clickSound, "");
    // SHOTCAMERA has neither a hover nor a click sound, while CLOSE above has a click sound.
    EXPECT_STREQ(ButtonAt(3).m_hoverSound, "");
    EXPECT_STREQ(ButtonAt(3).m_clickSound, "");
}

// The bar's corner when shown and when hidden, and the corner of the rectangle that reacts to the
// pointer.
struct BarCase {
    int type;
    float shownX, shownY, hiddenX, hiddenY;
    std::int16_t rectX, rectY;
};

// Types 2 to 5 each take a corner and hide by moving out over one edge. Type 3 stands at x 800 -
// 200 = 600 and hides at 800, right of the screen; type 5 stands at y 600 - 40 = 560 and hides at
// x -200. Other numbers, 7 among them, stay at 0, 0 and do not slide.
TEST_F(MessageWindowTest, BarPlacesByType) {
    // Game size 800 x 600, bar 200 x 40.
    const BarCase cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, 0, 0},
        {2, 0, 0, 0, -40, 0, 0},
        {3, 600, 0, 800, 0, 600, 0},
        {4, 600, 560, 600, 600, 600, 560},
        {5, 0, 560, -200, 560, 0, 560},
        {7, 0, 0, 0, 0, 0, 0},
    };
    for (const BarCase& c : cases) {
        std::string section = "[MESSAGEWINDOW]\r\nTEXT_BUTTON_TYPE=" + std::to_string(c.type) +
                              "\r\nTWM_WIDTH=200\r\nTWM_HEIGHT=40\r\n[END]\r\n";
        Make(section);
        MessageTextBox& tb = engine->m_textBox;
        EXPECT_EQ(tb.m_barX, c.shownX) << c.type;
        EXPECT_EQ(tb.m_barY, c.shownY) << c.type;
        EXPECT_EQ(tb.m_barHiddenX, c.hiddenX) << c.type;
        EXPECT_EQ(tb.m_barHiddenY, c.hiddenY) << c.type;
        // The hot rectangle lies at the shown place even while the bar is hidden, since pointing
        // there is what brings the bar out.
        EXPECT_EQ(tb.m_barRect.x, c.rectX) << c.type;
        EXPECT_EQ(tb.m_barRect.y, c.rectY) << c.type;
        EXPECT_EQ(tb.m_barRect.width, 200) << c.type;
        EXPECT_EQ(tb.m_barPicture.m_current.m_position[0], c.hiddenX) << c.type;
        EXPECT_EQ(tb.m_barPicture.m_current.m_position[1], c.hiddenY) << c.type;
        EXPECT_EQ(tb.m_barPicture.m_current.m_alpha, 0.0f) << c.type;
        const bool slides = c.type >= 2 && c.type <= 5;
        // The last argument asks for the end position at once, without a slide. The result is 1
        // when the call changed something, which it does not for the types that have no slide.
        EXPECT_EQ(MessageWindow::SetButtonBarVisible(*engine, 1, 1), slides ? 1u : 0u) << c.type;
        if (slides) {
            EXPECT_EQ(tb.m_barPicture.m_current.m_position[0], c.shownX) << c.type;
            EXPECT_EQ(tb.m_barPicture.m_current.m_position[1], c.shownY) << c.type;
            EXPECT_EQ(tb.m_barPicture.m_current.m_alpha, 1.0f) << c.type;
            EXPECT_EQ(tb.m_barSettled, 1u) << c.type;
        }
        // A repeated request changes nothing: a sliding bar is already asked to show, and the
        // other types refuse as before.
        EXPECT_EQ(MessageWindow::SetButtonBarVisible(*engine, 1, 1), 0u) << c.type;
        // The engine is dropped before the next round packs srp.pac again with another section.
        engine.reset();
    }
}

TEST_F(MessageWindowTest, BarSlidesInWhenPointedAtAndBackFromHalfway) {
    Make();
    MessageTextBox& tb = engine->m_textBox;
    Show("text");
    Settle(1000);
    ASSERT_EQ(tb.m_windowSettled, 1u);
    // The point lies inside the type 2 rectangle, 200 x 40 at the top left corner.
    g_input.mouseX = 10;
    g_input.mouseY = 10;
    Frame(2000);
    EXPECT_EQ(tb.m_barTarget, 1u);
    EXPECT_EQ(tb.m_barSettled, 0u);
    // The way from -40 to 0 takes 200 ms, so after 100 the bar is halfway, at -20.
    Frame(2100);
    EXPECT_NEAR(tb.m_barPicture.m_current.m_position[1], -20.0f, 0.5f);
    // Leaving halfway: back up in the remaining 100 ms.
    g_input.mouseY = 300;
    // The way back starts from where the bar is and not from its shown place. Half the distance
    // takes half the time: -30 at 2150 and -40 at 2200.
    Frame(2100);
    EXPECT_EQ(tb.m_barTarget, 0u);
    Frame(2150);
    EXPECT_NEAR(tb.m_barPicture.m_current.m_position[1], -30.0f, 0.5f);
    Frame(2200);
    EXPECT_EQ(tb.m_barPicture.m_current.m_position[1], -40.0f);
    EXPECT_EQ(tb.m_barPicture.m_current.m_alpha, 0.0f);
    Frame(2210);
    // Settled means standing at the shown place, so a bar that has come to rest in hiding does not
    // count.
    EXPECT_EQ(tb.m_barSettled, 0u);
    // In again from the hidden place: the full 200 ms, ending shown with alpha 1.
    g_input.mouseY = 5;
    Frame(3000);
    Frame(3100);
    EXPECT_NEAR(tb.m_barPicture.m_current.m_position[1], -20.0f, 0.5f);
    Frame(3200);
    // The settled flag is checked after one more frame, once the slide has reached its end at
    // 3200.
    Frame(3210);
    EXPECT_EQ(tb.m_barPicture.m_current.m_position[1], 0.0f);
    EXPECT_EQ(tb.m_barPicture.m_current.m_alpha, 1.0f);
    EXPECT_EQ(tb.m_barSettled, 1u);
}

TEST_F(MessageWindowTest, SetVisibleSlidesOrJumpsAndRefusesTheSameState) {
    Make();
    MessageTextBox& tb = engine->m_textBox;
    engine->m_frameTime = 1000;
    // A show without the jump argument starts 50 pixels below the configured place, at 450 with
    // alpha 0, and takes 100 ms to reach 400. At 1050 it is at 425 with half the alpha.
    EXPECT_EQ(MessageWindow::SetVisible(*engine, 1, 0), 1u);
    // The second request must be refused rather than start the slide over; otherwise a call
    // repeated each frame would keep the window from ever arriving.
    EXPECT_EQ(MessageWindow::SetVisible(*engine, 1, 0), 0u);
    EXPECT_EQ(tb.m_windowPicture.m_current.m_position[1], 450.0f);
    EXPECT_EQ(tb.m_windowSettled, 0u);
    tb.m_windowPicture.Update(1050, 0);
    EXPECT_NEAR(tb.m_windowPicture.m_current.m_position[1], 425.0f, 0.5f);
    EXPECT_NEAR(tb.m_windowPicture.m_current.m_alpha, 0.5f, 0.01f);
    tb.m_windowPicture.Update(1100, 0);
    EXPECT_EQ(tb.m_windowPicture.m_current.m_position[1], 400.0f);
    EXPECT_EQ(tb.m_windowPicture.m_current.m_alpha, 1.0f);
    EXPECT_EQ(tb.m_windowPicture.m_current.m_position[0], 20.0f);
    // One update after the end finishes the slide, so the next part starts with a window at rest.
    tb.m_windowPicture.Update(1110, 0);

    // Standing in place: a show (after a new page cleared the flag) only settles.
    tb.m_windowShown = 0;
    tb.m_windowSettled = 0;
    EXPECT_EQ(MessageWindow::SetVisible(*engine, 1, 0), 1u);
    // No slide is started for a window that already stands in place. It would otherwise drop by 50
    // pixels and rise again at each new page.
    EXPECT_EQ(tb.m_windowSettled, 1u);
    EXPECT_EQ(tb.m_windowPicture.m_current.m_position[1], 400.0f);

    EXPECT_EQ(MessageWindow::SetVisible(*engine, 0, 1), 1u);
    // A hidden window rests at the lower end of the slide, where the next show begins.
    EXPECT_EQ(tb.m_windowPicture.m_current.m_position[1], 450.0f);
    EXPECT_EQ(tb.m_windowPicture.m_current.m_alpha, 0.0f);
    EXPECT_EQ(tb.m_windowSettled, 0u);

    // Both are shown with a jump, so that HideAll has a window and a bar to hide. Their state is
    // read without any time passing, which means that it hides them at once.
    MessageWindow::SetButtonBarVisible(*engine, 1, 1);
    MessageWindow::SetVisible(*engine, 1, 1);
    MessageWindow::HideAll(*engine);
    EXPECT_EQ(tb.m_windowShown, 0u);
    EXPECT_EQ(tb.m_barTarget, 0u);
    EXPECT_EQ(tb.m_barPicture.m_current.m_alpha, 0.0f);
}

TEST_F(MessageWindowTest, ShowMessageArmsTheMessagePage) {
    Make();
    // Values that no message sets, so the checks can tell that the page saved the state found
    // before the call and not the one it put in its place.
    engine->m_uiSubMode = 0xF000;
    engine->m_pageWord = 11;
    // The pending face is set before the message and used up by it: the page takes the name and
    // the flag falls back to 0.
    engine->m_textBox.SetPendingFace("fpic");
    clock.SetMs(5000);
    Show("「こんにちは」", "名前", "v001");
    const MessageTextBox& tb = engine->m_textBox;
    const SystemScreen& page = engine->m_pages[MESSAGE_PAGE];
    EXPECT_EQ(engine->m_uiSubMode, 0x100);
    EXPECT_EQ(engine->m_pageWord, 1);
    EXPECT_EQ(page.m_state, PAGE_STATE_SHOWN);
    EXPECT_EQ(page.m_subCommand, 1);
    // The page goes from shown to its idle state, the reveal, once the window has settled. The
    // cancel state is the one that closes it.
    EXPECT_EQ(page.m_idleState, PAGE_STATE_REVEALING);
    EXPECT_EQ(page.m_cancelState, PAGE_STATE_CLOSE);
    EXPECT_EQ(page.m_savedUiSubMode, 0xF000);
    EXPECT_EQ(page.m_savedPageWord, 11);
    EXPECT_EQ(tb.m_windowShown, 1u);
    // The click-wait picture is due one CW_DRAW_TIME after the clock's 5000 ms.
    EXPECT_EQ(tb.m_clickWaitDue, 5100u);
    EXPECT_EQ(tb.m_voicePresent, 1u);
    EXPECT_STREQ(tb.m_page.m_voice, "v001");
    EXPECT_STREQ(tb.m_page.m_face, "fpic");
    EXPECT_EQ(tb.m_facePending, 0u);
    EXPECT_EQ(std::string(tb.m_page.m_name), Sjis("名前"));
    EXPECT_EQ(std::string(tb.m_page.m_text[0]), Sjis("「こんにちは」"));
    EXPECT_EQ(tb.m_currentLine, 0);
}

TEST_F(MessageWindowTest, AListedWordEndsSkipModeOnlyWhenAsked) {
    Make();
    struct Case {
        const char* text;
        std::uint8_t stop;  // $sys[44]
        std::uint32_t skipAfter;
    } cases[] = {
        {"ばかだね", 1, 0},
        {"ばかだね", 0, 1},
        {"きれいだね", 1, 1},
    };
    for (const Case& c : cases) {
        engine->m_vars.m_sys[28] = 0;  // covering off: the word still counts
        engine->m_vars.m_sys[44] = c.stop;
        // Set anew in each round, because a listed word may have ended skip mode in the round
        // before.
        MessageWindow::SetSkipMode(*engine, 1);
        Show(c.text);
        EXPECT_EQ(engine->m_textBox.m_skipMode, c.skipAfter) << c.text << " " << int(c.stop);
        // The check mark on the SKIP button has to follow the mode also when a word ends it and
        // not a click.
        EXPECT_EQ(ButtonAt(1).m_checked, c.skipAfter) << c.text;
    }
}

TEST_F(MessageWindowTest, ListedWordBoxesFollowTheLinesAndSplitAtTheBreak) {
    Make();
    MessageTextBox& tb = engine->m_textBox;
    // Font 20: 10 px a byte; lines 30 px apart from y 100.
    tb.m_lineCount = 3;
    std::snprintf(tb.m_page.m_text[0], kPageLineSize, "%s", Sjis("これはアホ").c_str());
    std::snprintf(tb.m_page.m_text[1], kPageLineSize, "%s", Sjis("　だがば").c_str());
    std::snprintf(tb.m_page.m_text[2], kPageLineSize, "%s", Sjis("　かでも").c_str());
    std::vector<ListedWordBox> boxes;
    // The result says whether a word was found, not how many: two words, one of them broken over a
    // line end, give three boxes and a result of 1.
    ASSERT_EQ(MessageWindow::FindListedWords(tb, &boxes), 1u);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].x, 60);  // アホ at byte 6 of line 0
    // The boxes are placed within the text's own picture, so TEXT_DRAW_POS_X and TEXT_DRAW_POS_Y
    // are not added.
    EXPECT_EQ(boxes[0].y, 100);
    EXPECT_EQ(boxes[0].width, 40);
    EXPECT_EQ(boxes[0].height, 30);
    // ばか broken after ば: its first half ends line 1, the rest follows the indent of line 2.
    EXPECT_EQ(boxes[1].x, 60);
    EXPECT_EQ(boxes[1].y, 130);
    EXPECT_EQ(boxes[1].width, 20);
    EXPECT_EQ(boxes[2].x, 20);
    EXPECT_EQ(boxes[2].y, 160);
    EXPECT_EQ(boxes[2].width, 20);
    EXPECT_EQ(MessageWindow::CoverVulgarWords(*engine), 1u);

    // "ャAホ" holds the bytes of "アホ" from its second byte on, across characters: no word.
    tb.m_lineCount = 1;
    std::snprintf(tb.m_page.m_text[0], kPageLineSize, "%sA%s", Sjis("ャ").c_str(), Sjis("ホ").c_str());
    // Makes sure that the example is a real one: a plain byte search does find the word here, so
    // the 0 below has to come from comparing at character starts.
    ASSERT_NE(std::string(tb.m_page.m_text[0]).find(Sjis("アホ")), std::string::npos);
    boxes.clear();
    EXPECT_EQ(MessageWindow::FindListedWords(tb, &boxes), 0u);
    tb.m_lineCount = 0;
    EXPECT_EQ(MessageWindow::CoverVulgarWords(*engine), 0u);
}

TEST_F(MessageWindowTest, ReadTextTakesTheReadColourOnlyWhenAsked) {
    Make();
    // Both conditions are needed, the player's setting in byte 29 and a line read before. Only the
    // last row has both and takes the second colour.
    struct Case {
        std::uint8_t byte29;
        std::uint32_t read;
        std::uint32_t colour;
    } cases[] = {{0, 0, 0x102030}, {0, 1, 0x102030}, {1, 0, 0x102030}, {1, 1, 0x808080}};
    for (const Case& c : cases) {
        engine->m_vars.m_sys[29] = c.byte29;
        engine->m_script.m_currentRead = c.read;
        EXPECT_EQ(MessageWindow::CurrentTextColour(*engine), c.colour) << int(c.byte29) << c.read;
    }
}

TEST_F(MessageWindowTest, ClicksRevealThenCompleteThenResume) {
    Make();
    MessageTextBox& tb = engine->m_textBox;
    tb.SetTextSpeed(0);
    // Set before Show, because the window's slide starts from the current frame time: it runs from
    // 1000 to 1100.
    engine->m_frameTime = 1000;
    Show("あいう");
    // Cleared so that a later 1 can only come from a frame of this test.
    engine->m_script.m_resume = 0;
    Frame(1050);  // the window slides in: the page waits
    EXPECT_EQ(PageState(), PAGE_STATE_SHOWN);
    EXPECT_EQ(tb.m_windowSettled, 0u);
    // The frame that ends the slide moves the page on to revealing but uncovers nothing yet; the
    // first pixel follows a frame later.
    Frame(1100);
    EXPECT_EQ(tb.m_windowSettled, 1u);
    EXPECT_EQ(PageState(), PAGE_STATE_REVEALING);
    EXPECT_EQ(tb.m_lineWidths[0].shown, 0);
    Frame(1120);
    EXPECT_EQ(tb.m_lineWidths[0].shown, 1);
    // A click completes the text but does not advance.
    Frame(1130, 1);
    EXPECT_EQ(PageState(), PAGE_STATE_COMPLETE);
    EXPECT_TRUE(tb.PageComplete());
    EXPECT_EQ(engine->m_script.m_resume, 0u);
    // A finished page waits: a frame without a click leaves the script where it is.
    Frame(1140);
    EXPECT_EQ(engine->m_script.m_resume, 0u);
    // The same click that completed the page before now resumes the script, since there is nothing
    // left to reveal.
    Frame(1150, 1);
    EXPECT_EQ(engine->m_script.m_resume, 1u);
}

TEST_F(MessageWindowTest, RightClickAndWheelAndSpaceByTheSettings) {
    Make();
    struct Case {
        const char* what;
        // Picks what the right button does. The wheel and the space key do the same whatever its
        // value.
        std::uint8_t byte60;
        bool rightClick;
        std::int32_t wheel;
        bool space;
        // While auto mode is forced, a right click and a turn of the wheel have no effect,
        // although byte 60 would have the click hide the window.
        std::uint32_t forcedAuto;
        std::uint32_t autoBefore;
        // After the frame:
        std::uint16_t state;
        std::uint32_t shown;
        std::uint32_t skip;
        std::uint32_t autoAfter;
        std::uint16_t subMode;
    } cases[] = {
        {"byte 60 = 0 opens the configuration and advances", 0, true, 0, false, 0, 0, PAGE_STATE_COMPLETE, 0,
         0, 0, UI_SUBMODE_CONFIG},
        {"byte 60 = 1 hides the window", 1, true, 0, false, 0, 0, PAGE_STATE_REVEALING, 0, 0, 0,
         UI_SUBMODE_MESSAGE},
        {"byte 60 = 2 starts skip mode", 2, true, 0, false, 0, 0, PAGE_STATE_REVEALING, 1, 1, 0,
         UI_SUBMODE_MESSAGE},
        {"byte 60 = 3 starts auto mode", 3, true, 0, false, 0, 0, PAGE_STATE_REVEALING, 1, 0, 1,
         UI_SUBMODE_MESSAGE},
        {"byte 60 = 3 ends auto mode", 3, true, 0, false, 0, 1, PAGE_STATE_REVEALING, 1, 0, 0,
         UI_SUBMODE_MESSAGE},
        {"wheel towards the player advances", 1, false, -1, false, 0, 0, PAGE_STATE_COMPLETE, 1, 0, 0,
         UI_SUBMODE_MESSAGE},
        {"space hides the window", 0, false, 0, true, 0, 0, PAGE_STATE_REVEALING, 0, 0, 0,
         UI_SUBMODE_MESSAGE},
        {"forced auto: no advance, no right click", 1, true, -1, false, 1, 0, PAGE_STATE_REVEALING, 1, 0, 0,
         UI_SUBMODE_MESSAGE},
        // Last: the backlog screen stays open over the window.
        {"wheel away: skip off, backlog", 1, false, 1, false, 0, 0, PAGE_STATE_REVEALING, 0, 0, 0,
         UI_SUBMODE_BACKLOG},
    };
    for (const Case& c : cases) {
        MessageTextBox& tb = engine->m_textBox;
        // At speed 0 the page needs far more frames than the case runs, so a finished page is the
        // work of the input and not of time.
        tb.SetTextSpeed(0);
        // The rounds share one engine. The modes a former round may have left behind are put back
        // before the message is shown, and the case's own forcedAuto is set only when the page is
        // already revealing.
        tb.m_forcedAuto = 0;
        MessageWindow::SetAutoMode(*engine, c.autoBefore);
        MessageWindow::SetSkipMode(*engine, 0);
        Show("あいうえお");
        Settle(1000);
        Frame(1300);
        ASSERT_EQ(PageState(), PAGE_STATE_REVEALING) << c.what;
        engine->m_vars.m_sys[60] = c.byte60;
        tb.m_forcedAuto = c.forcedAuto;
        // The wheel turned away has to end skip mode, so this case starts with it on.
        if (c.wheel == 1) MessageWindow::SetSkipMode(*engine, 1);
        if (c.rightClick) g_input.buttons[MOUSE_RIGHT].state = INPUT_PRESSED;
        g_input.wheel = c.wheel;
        if (c.space) engine->m_input.m_keys[VK_SPACE] = INPUT_PRESSED;
        const bool skipping = tb.m_skipMode != 0;
        Frame(1400);
        EXPECT_EQ(PageState(), c.state) << c.what;
        EXPECT_EQ(tb.m_windowShown, c.shown) << c.what;
        EXPECT_EQ(tb.m_skipMode, skipping && c.wheel != 1 ? 1u : c.skip) << c.what;
        // Whichever input changes a mode, the button that stands for it must show the same state:
        // index 1 for skip, index 4 for auto.
        EXPECT_EQ(ButtonAt(1).m_checked, tb.m_skipMode) << c.what;
        EXPECT_EQ(tb.m_autoMode, c.autoAfter) << c.what;
        EXPECT_EQ(engine->m_buttonList.m_buttons[4].m_checked, c.autoAfter) << c.what;
        EXPECT_EQ(engine->m_uiSubMode, c.subMode) << c.what;
        // The screen goes and the window is back in place at once for the next case.
        engine->m_pages[CONFIG_PAGE].m_windowOnClose = 0;
        if (SystemScreen::Close(*engine, &engine->m_pages[CONFIG_PAGE]))
            MessageWindow::SetVisible(*engine, 1, 1);
    }
}

TEST_F(MessageWindowTest, RightClickHidesAndShowsWhileTheTextGoesOn) {
    Make();
    MessageTextBox& tb = engine->m_textBox;
    tb.SetTextSpeed(0);
    engine->m_vars.m_sys[60] = 1;
    Show("あいうえお");
    Settle(1000);
    Frame(1210);
    // The text is only part way through, so a larger value later proves that the reveal went on
    // while the window was hidden.
    const std::uint16_t before = tb.m_lineWidths[0].shown;
    g_input.buttons[MOUSE_RIGHT].state = INPUT_PRESSED;
    Frame(1300);
    EXPECT_EQ(tb.m_windowShown, 0u);
    Frame(1400);
    Frame(1500);
    EXPECT_GT(tb.m_lineWidths[0].shown, before);
    // Frame has released the button, so this is a second click. With byte 60 at 1 the same button
    // hides and shows in turn.
    g_input.buttons[MOUSE_RIGHT].state = INPUT_PRESSED;
    Frame(1600);
    EXPECT_EQ(tb.m_windowShown, 1u);
}

TEST_F(MessageWindowTest, SkipModeShowsTheWindowInPlaceAndResumesEveryFrame) {
    Make();
    MessageTextBox& tb = engine->m_textBox;
    tb.SetTextSpeed(0);
    Show("あいうえお");
    // Jumps to the hidden place, 50 pixels lower with alpha 0, so no slide is under way when the
    // frame begins.
    MessageWindow::SetVisible(*engine, 0, 1);  // the player had hidden it
    MessageWindow::SetSkipMode(*engine, 1);
    engine->m_script.m_resume = 0;
    // One frame does the whole page: it puts the window back without a slide, completes the text
    // and resumes the script. Waiting for the 100 ms slide would hold up every skipped page.
    Frame(1000);
    EXPECT_TRUE(tb.PageComplete());
    EXPECT_EQ(engine->m_script.m_resume, 1u);
    EXPECT_EQ(tb.m_windowShown, 1u);
    EXPECT_EQ(tb.m_windowSettled, 1u);
    EXPECT_EQ(tb.m_windowPicture.m_current.m_position[1], 400.0f);
    EXPECT_EQ(tb.m_windowPicture.m_current.m_alpha, 1.0f);
}

TEST_F(MessageWindowTest, EnableRulesHideButtonsOnTheNextFrame) {
    Make();
    // The save buttons depend on this byte: with 0, SAVE on the window and QSAVE on the bar both
    // disappear.
    engine->m_vars.m_sys[104] = 1;
    Show("text", "", "v001");
    Frame(1000);
    EXPECT_EQ(ButtonAt(2).m_image.m_current.m_alpha, 1.0f);  // SAVE
    // VOICE stands on the bar: only while the bar is asked to show.
    EXPECT_EQ(ButtonAt(5).m_image.m_current.m_alpha, 0.0f);
    g_input.mouseX = 10;  // over the bar: it is asked to show
    g_input.mouseY = 10;
    engine->m_vars.m_sys[104] = 0;
    Frame(1010);
    // The pointer stays on the bar, so VOICE appears in the same frame in which the save buttons
    // go. QSAVE is gone although its bar is asked to show.
    EXPECT_EQ(ButtonAt(2).m_image.m_current.m_alpha, 0.0f);
    EXPECT_EQ(ButtonAt(6).m_image.m_current.m_alpha, 0.0f);  // QSAVE
    EXPECT_EQ(ButtonAt(5).m_image.m_current.m_alpha, 1.0f);
    // The new message has no voice, which hides VOICE even with the bar still asked to show.
    Show("text");
    Frame(1020);
    EXPECT_EQ(ButtonAt(5).m_image.m_current.m_alpha, 0.0f);
}

TEST_F(MessageWindowTest, FacesFromThePendingNameOrTheVoicePrefix) {
    Make();
    MessageTextBox& tb = engine->m_textBox;
    // Null and empty entries stand before the first name, so the search has to pass over them and
    // not stop there. Two names share a prefix in different case, which shows both that case is
    // ignored and that the first match wins.
    const char* const pictures[10] = {nullptr, "", "c0a1_01", "C0B2_05", "c0b2_09"};
    struct Case {
        const char* pending;
        const char* voice;
        // The number of leading bytes in which the voice and a picture must agree. 4 tells c0a1
        // from c0b2, 2 does not, and 0 switches the choice by voice off.
        std::uint32_t compare;
        std::uint32_t result;
        const char* face;
    } cases[] = {
        {"fmine", "c0b2_x", 3, 1, "fmine"},
        {nullptr, "c0b2_x", 4, 1, "fC0B2_05"},
        {nullptr, "C0A1", 4, 1, "fc0a1_01"},
        {nullptr, "c0c", 3, 0, ""},
        {nullptr, "", 3, 0, ""},
        {nullptr, "c0a1", 0, 0, ""},
        // Two bytes compared: the first picture that starts alike.
        {nullptr, "c0b2", 2, 1, "fc0a1_01"},
    };
    for (const Case& c : cases) {
        // The face of the former round would otherwise still be there when a case expects none.
        tb.m_page.Clear();
        if (c.pending) tb.SetPendingFace(c.pending);
        tb.m_faceCompareLength = c.compare;
        // A pending name is taken as it is, before any look at the voice. A name found by the
        // voice gets an "f" in front and keeps the spelling of the list: "c0b2_x" gives
        // "fC0B2_05".
        EXPECT_EQ(MessageWindow::PickFaceFromPictures(tb, c.voice, pictures), c.result) << c.voice;
        EXPECT_STREQ(tb.m_page.m_face, c.face) << c.voice;
        EXPECT_EQ(tb.m_facePending, 0u);
    }
    // A face the page cannot keep whole is no face, never the cut name of another picture.
    const char* const fits[10] = {"c0a1_0123456789abc"};
    // With the "f" the first list makes 19 bytes, which still fit, and the first name here makes
    // 20. The second name would fit and match as well, but the search ends at the first match, so
    // no face is chosen.
    const char* const tooLong[10] = {"c0a1_0123456789abcd", "c0a1_01"};
    tb.m_page.Clear();
    tb.m_faceCompareLength = 4;
    EXPECT_EQ(MessageWindow::PickFaceFromPictures(tb, "c0a1", fits), 1u);
    EXPECT_EQ(std::string(tb.m_page.m_face), "fc0a1_0123456789abc");
    EXPECT_EQ(MessageWindow::PickFaceFromPictures(tb, "c0a1", tooLong), 0u);
    EXPECT_EQ(std::string(tb.m_page.m_face), "");
}

TEST_F(MessageWindowTest, ClothesSpliceStaysInsideTheFaceName) {
    Make();
    std::snprintf(engine->m_clothesNames[0], 8, "Z");
    // Seven letters and the terminator fill the 8 bytes of a code, the longest there can be.
    std::snprintf(engine->m_clothesNames[1], 8, "WXYZWXY");
    struct Case {
        // Counts from 1: variant 1 takes m_clothesNames[0], and 0 leaves the face as it is.
        std::uint8_t variant;
        // The position is counted behind the leading "f". With position 2 and length 1, "fc0a1_01"
        // has its fourth byte, the "a", replaced by "Z".
        std::uint16_t position, length;
        const char* face;
        const char* after;
    } cases[] = {
        {0, 2, 1, "fc0a1_01", "fc0a1_01"},
        {1, 2, 1, "fc0a1_01", "fc0Z1_01"},
        {2, 5, 7, "fc0a1_01", "fc0a1_WX"},      // runs to the end of the name, not past it
        {2, 40, 1, "fc0a1_01", "fc0a1_01"},     // a position beyond the name
        {2, 0, 60000, "fc0a1_01", "fWXYZWXY"},  // at most the 8-byte code
        {1, 0, 3, "fc0a1_01", "fZ0a1_01"},      // a short code stops at its end
        {11, 0, 1, "fc0a1_01", "fc0a1_01"},     // no such variant
        {1, 0, 1, "", ""},
    };
    for (const Case& c : cases) {
        engine->m_vars.m_sys[14] = c.variant;
        engine->m_clothesChange[0] = c.position;
        engine->m_clothesChange[1] = c.length;
        // SetFaceImage changes the name in place, so each case works on its own copy, in a buffer
        // as large as the page's.
        char face[kPageFaceSize];
        std::snprintf(face, sizeof face, "%s", c.face);
        MessageWindow::SetFaceImage(*engine, face, sizeof face, "");
        EXPECT_STREQ(face, c.after) << int(c.variant) << " " << c.position << " " << c.length;
    }
}

}  // namespace
