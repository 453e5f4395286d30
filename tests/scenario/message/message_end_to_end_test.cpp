// The main road end to end: the Engine runs an assembled start script headless, and
// clicks take its text through the message window page by page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/shell/program.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using testing_support::Sjis;

class EngineMessageTest : public testing_support::ScriptRunFixture {
protected:
    // extraSystem: more sections of "_system", in UTF-8.
    void Start(const std::string& source, const char* extraSystem = "") {
        ScriptRunFixture::Start(source, (std::string("[GAMESYSTEM]\r\n"
                                                     "PLAYER_NAME01=ユウ\r\n") +
                                         testing_support::kMessageWindowSection + "TEXT_DRAW_NEXT=30\r\n" +
                                         extraSystem + "[END]\r\n")
                                            .c_str());
    }
    // The alpha of every pixel of a text slot in the rows [top, top + height).
    std::vector<std::uint8_t> Alphas(int slot, int top, int height) {
        TextTexture& t = engine->m_graphics.m_textSlots[slot];
        std::vector<std::uint8_t> out;
        LockedRect r;
        if (!t.Lock(&r)) return out;
        for (int y = top; y < top + height; ++y)
            for (std::uint32_t x = 0; x < t.m_imageWidth; ++x) out.push_back(r.bits[y * r.pitch + x * 4 + 3]);
        t.Unlock();
        return out;
    }
};

// The first start's text speed from the configuration reaches the reveal: speed 7
// uncovers 32 pixels a frame (the text box's own default, 2, would give 4).
TEST_F(EngineMessageTest, ConfiguredTextSpeedSetsTheReveal) {
    Start("0:0 z\"設定された速さで文字が現れるページです。\"\n",
          "[SYSTEM]\r\nSYS_DEF_TEXTSPEED=7\r\nSYS_DEF_AUTOSPEED=12\r\n");
    const MessageTextBox& tb = engine->m_textBox;
    EXPECT_EQ(tb.m_textSpeed, 7);
    EXPECT_EQ(tb.m_autoSpeed, 9);
    Frame();
    ASSERT_EQ(tb.m_lineCount, 1);
    const std::uint16_t width = tb.m_lineWidths[0].width;
    std::vector<int> steps;
    for (int i = 0; i < 60 && !tb.PageComplete(); ++i) {
        const int before = tb.m_lineWidths[0].shown;
        Frame();
        if (tb.m_lineWidths[0].shown != before) steps.push_back(tb.m_lineWidths[0].shown - before);
    }
    ASSERT_TRUE(tb.PageComplete());
    ASSERT_GT(steps.size(), 5u);
    EXPECT_EQ(std::count(steps.begin(), steps.end() - 1, 32), static_cast<long>(steps.size() - 1));
    EXPECT_EQ(tb.m_lineWidths[0].shown, width);
}

TEST_F(EngineMessageTest, ClicksBringTheSecondPageIntoTheTextSlot) {
    Start(
        "0:0 z\"最初のページです。\"\n"
        "*next\n"
        "0:2 z\"＄α,二ページ目の最初の行\"\n"
        "0:0 z\"三ページ目\"\n");
    const MessageTextBox& tb = engine->m_textBox;
    Frames(10);
    ASSERT_EQ(engine->m_uiSubMode, 0x100);
    EXPECT_EQ(std::string(tb.m_page.m_text[0]), Sjis("　最初のページです。"));
    // The first click completes the page, the second goes on to the next.
    Click();
    EXPECT_TRUE(tb.PageComplete());
    Click();
    Frames(10);
    const std::string line = Sjis("「二ページ目の最初の行」");
    ASSERT_EQ(std::string(tb.m_page.m_text[0]), line);
    EXPECT_EQ(std::string(tb.m_page.m_name), Sjis("ユウ"));

    // The line as the text texture draws it, in a slot of its own.
    GraphicsSystem& g = engine->m_graphics;
    const TextTexture& text = g.m_textSlots[MESSAGE_TEXT_SLOT];
    ASSERT_EQ(g.CreateTextSlot(5, text.m_imageWidth, text.m_imageHeight, plat::GPU_FMT_A8R8G8B8,
                               plat::GPU_POOL_MANAGED),
              1);
    TextTexture& reference = g.m_textSlots[5];
    ASSERT_EQ(reference.Setup(engine->m_window.m_window, text.m_face, 20, 0, 0), 1);
    reference.SetAlpha(0);
    ASSERT_EQ(reference.DrawText(0, TEXT_SLOT_LINES_Y, line.c_str()), 1);
    const std::vector<std::uint8_t> expected = Alphas(5, TEXT_SLOT_LINES_Y, 30);
    const std::vector<std::uint8_t> drawn = Alphas(MESSAGE_TEXT_SLOT, TEXT_SLOT_LINES_Y, 30);
    ASSERT_FALSE(expected.empty());
    std::size_t inked = 0;
    for (std::uint8_t a : expected) inked += a != 0;
    EXPECT_GT(inked, 100u);
    EXPECT_EQ(drawn, expected);
    // The outline slot holds the dilated copy: wider than the text itself.
    std::size_t outlined = 0;
    for (std::uint8_t a : Alphas(MESSAGE_OUTLINE_SLOT, TEXT_SLOT_LINES_Y, 30)) outlined += a != 0;
    EXPECT_GT(outlined, inked);
}

// A touchpad tap or an input tool delivers press and release together: the main loop
// dispatches both before any frame runs, and the page still advances. So does a Return
// let go before the next frame.
TEST_F(EngineMessageTest, TapsAndShortKeysAdvanceThePage) {
    Start(
        "0:0 z\"一ページ目\"\n"
        "0:0 z\"二ページ目\"\n"
        "0:0 z\"三ページ目\"\n");
    const MessageTextBox& tb = engine->m_textBox;
    const plat::WindowHandle w = engine->m_window.m_window;
    auto turns = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(40);
            ASSERT_TRUE(MainLoopTurn(*engine));
        }
    };
    turns(10);
    ASSERT_EQ(std::string(tb.m_page.m_text[0]), Sjis("　一ページ目"));
    auto tap = [&] {
        windows.PostMessage(w, WM_LBUTTONDOWN, 0, MakeLParam(400, 300));
        windows.PostMessage(w, WM_LBUTTONUP, 0, MakeLParam(400, 300));
        turns(6);
    };
    tap();  // completes the page
    EXPECT_TRUE(tb.PageComplete());
    tap();  // goes on
    turns(10);
    ASSERT_EQ(std::string(tb.m_page.m_text[0]), Sjis("　二ページ目"));

    auto shortReturn = [&] {
        windows.SetKeyDown(VK_RETURN, true);
        windows.SetKeyDown(VK_RETURN, false);
        turns(6);
    };
    shortReturn();
    EXPECT_TRUE(tb.PageComplete());
    shortReturn();
    turns(10);
    EXPECT_EQ(std::string(tb.m_page.m_text[0]), Sjis("　三ページ目"));
}

}  // namespace
