// Drawing the message window: which rectangles of the text slots reach the screen for a
// partial and a complete page, the click-wait animation on the test clock, and the
// screen decoration's once-per-frame rule.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenario/message/message_text_box.h"
#include "scenario/message/message_window.h"
#include "tests/scenario/scene/scene_fixture.h"

namespace {

using testing_support::SceneFixture;
using testing_support::Sjis;

constexpr std::uint32_t kWhite = 0xFFFFFFu;
constexpr std::uint32_t kBlack = 0x000000u;
// The four click-wait frames, each 10 x 10 in its own colour.
constexpr std::uint32_t kFrameColours[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u};

// Window at (100, 300), 400 x 200; text 10, 20 inside it; click wait at 380, 180.
const char kSystem[] =
    "[MESSAGEWINDOW]\r\n"
    "MW_DRAW_POS_X=100\r\n"
    "MW_DRAW_POS_Y=300\r\n"
    "MW_DRAW_WIDTH=400\r\n"
    "MW_DRAW_HEIGHT=200\r\n"
    "TEXT_FONT=20\r\n"
    "TEXT_DRAW_POS_X=10\r\n"
    "TEXT_DRAW_POS_Y=20\r\n"
    "TEXT_DRAW_NEXT=30\r\n"
    "CW_DRAW_PAT=4\r\n"
    "CW_DRAW_POS_X=380\r\n"
    "CW_DRAW_POS_Y=180\r\n"
    "CW_DRAW_WIDTH=10\r\n"
    "CW_DRAW_HEIGHT=10\r\n"
    "CW_DRAW_TIME=100\r\n"
    "NAME_DRAW_TYPE=1\r\n"
    "NP_DRAW_WIDTH=200\r\n"
    "NP_DRAW_HEIGHT=30\r\n"
    "FACE_POS_X=50\r\n"
    "FACE_POS_Y=100\r\n"
    "VULGAR_WORD_COLOR=0x00FF00\r\n"
    "[END]\r\n";

class MessageDrawTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Pack("srp.pac", {{"_system", kSystem}, {"_vulgarword", Sjis("[VULGARWORD]\r\nばか\r\n[END]\r\n")}});
        grptool::Picture strip = testing_support::SolidPicture(40, 10, 0);
        for (std::uint32_t y = 0; y < 10; ++y)
            for (std::uint32_t x = 0; x < 40; ++x) strip.At(x, y) = 0xFF000000u | kFrameColours[x / 10];
        WriteGrp("system/sys_click_wait.grp", strip);
        StartEngine();
        MessageWindow::LoadImages(*engine);
        ASSERT_EQ(engine->m_graphics.m_imageSlots[CLICK_WAIT_SLOT].m_imageWidth, 40u);
    }
    // The window standing in place, the text slot opaque white everywhere: whatever of
    // it is drawn shows white over the black back buffer.
    void StandInPlace() {
        MessageTextBox& tb = engine->m_textBox;
        MessageWindow::SetVisible(*engine, 1, 1);
        ASSERT_EQ(engine->m_graphics.m_textSlots[MESSAGE_TEXT_SLOT].Fill(255, 255, 255, 255), 1);
        ASSERT_EQ(tb.m_windowPicture.m_current.m_alpha, 1.0f);
    }
    std::vector<std::uint32_t> Drawn() {
        GraphicsDevice& d = engine->m_graphics.m_device;
        EXPECT_EQ(d.BeginScene(1), 1);
        MessageWindow::Draw(*engine);
        std::vector<std::uint8_t> bgr(800 * 600 * 3);
        EXPECT_EQ(d.CaptureBackBuffer(bgr.data(), 0, 0, 800, 600), 1);
        d.EndScene(0);
        std::vector<std::uint32_t> out(800 * 600);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::uint32_t>(bgr[i * 3 + 2]) << 16 | bgr[i * 3 + 1] << 8 | bgr[i * 3];
        return out;
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& f, int x, int y) { return f[y * 800 + x]; }
    // Shows a message and uncovers it completely.
    void ShowComplete(const char* utf8) {
        std::snprintf(text, sizeof text, "%s", Sjis(utf8).c_str());
        name[0] = 0;
        MessageWindow::ShowMessage(*engine, text, sizeof text, name, sizeof name, "");
        engine->m_textBox.RevealStep(1);
    }
    // A text slot pixel as A8R8G8B8.
    std::uint32_t TextPixel(int slot, int x, int y) {
        TextTexture& t = engine->m_graphics.m_textSlots[slot];
        LockedRect r;
        if (!t.Lock(&r)) return 0xDEADBEEFu;
        const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(r.bits + y * r.pitch)[x];
        t.Unlock();
        return v;
    }
    // The leftmost column with ink in the rows [top, top + height) of text slot 0; -1 for none.
    int FirstInkedColumn(int top, int height) {
        for (int x = 0; x < 800; ++x)
            for (int y = top; y < top + height; ++y)
                if (TextPixel(MESSAGE_TEXT_SLOT, x, y) >> 24) return x;
        return -1;
    }
    char text[256] = {};
    char name[64] = {};
};

struct Probe {
    int x, y;
    std::uint32_t colour;
};

// Text origin: window (100, 300) + text position (10, 20).
constexpr int kTx = 110, kTy = 320;

TEST_F(MessageDrawTest, PartialPageShowsFinishedLinesAndTheUncoveredPart) {
    StandInPlace();
    MessageTextBox& tb = engine->m_textBox;
    // Line 0 done (100 px widest), line 1 uncovered for 40 px.
    tb.m_currentLine = 1;
    tb.m_widestLine = 100;
    tb.m_currentLineY = 30;
    tb.m_currentShown = 40;
    tb.m_currentLineHeight = 30;
    TextPiece pieces[2];
    ASSERT_EQ(MessageWindow::TextPieces(tb, 100.0f, 300.0f, pieces), 2);
    EXPECT_EQ(pieces[1].srcY, TEXT_SLOT_LINES_Y + 30);
    const std::vector<std::uint32_t> f = Drawn();
    const Probe probes[] = {
        {kTx + 1, kTy + 1, kWhite},     {kTx + 99, kTy + 29, kWhite},  // finished lines
        {kTx + 101, kTy + 15, kBlack},  {kTx - 1, kTy + 15, kBlack},   // beyond them
        {kTx + 39, kTy + 31, kWhite},   {kTx + 41, kTy + 45, kBlack},  // current line
        {kTx + 10, kTy + 61, kBlack},                                  // below it
        {100 + 385, 300 + 185, kBlack},                                // no click wait yet
    };
    for (const Probe& p : probes) EXPECT_EQ(At(f, p.x, p.y), p.colour) << p.x << "," << p.y;

    // Nothing uncovered yet: nothing of the text.
    tb.m_currentLine = 0;
    tb.m_widestLine = 0;
    tb.m_currentLineY = 0;
    tb.m_currentShown = 0;
    EXPECT_EQ(MessageWindow::TextPieces(tb, 100.0f, 300.0f, pieces), 0);
    const std::vector<std::uint32_t> none = Drawn();
    EXPECT_EQ(At(none, kTx + 1, kTy + 1), kBlack);
}

TEST_F(MessageDrawTest, CompletePageShowsTheWindowSizedRectangleAndTheClickWait) {
    StandInPlace();
    ShowComplete("あいう");
    MessageWindow::SetVisible(*engine, 1, 1);
    engine->m_graphics.m_textSlots[MESSAGE_TEXT_SLOT].Fill(255, 255, 255, 255);
    const std::vector<std::uint32_t> f = Drawn();
    const Probe probes[] = {
        {kTx + 1, kTy + 1, kWhite},
        {kTx + 399, kTy + 199, kWhite},  // window-sized source
        {kTx + 401, kTy + 100, kBlack},
        {kTx - 1, kTy + 100, kBlack},
        {kTx + 100, kTy - 1, kBlack},
        {100 + 385, 300 + 185, kFrameColours[0]},  // click wait, first frame, over the text
    };
    for (const Probe& p : probes) EXPECT_EQ(At(f, p.x, p.y), p.colour) << p.x << "," << p.y;

    // Neither shown nor settled: nothing at all.
    MessageWindow::SetVisible(*engine, 0, 1);
    EXPECT_EQ(MessageWindow::Draw(*engine), 0u);
    EXPECT_EQ(At(Drawn(), kTx + 1, kTy + 1), kBlack);
}

// Each draw shows the current frame, and the frame moves on once the due time is reached
// (the next due time counts from that draw): with 4 frames of 100 ms a cycle takes 400 ms. While the page is
// still revealing the animation does not move.
TEST_F(MessageDrawTest, ClickWaitCyclesOnTheClock) {
    StandInPlace();
    clock.SetMs(1000);
    ShowComplete("あ");
    MessageWindow::SetVisible(*engine, 1, 1);
    MessageTextBox& tb = engine->m_textBox;
    EXPECT_EQ(tb.m_clickWaitDue, 1100u);
    struct Step {
        std::uint32_t now;
        int drawn;  // frame shown by this draw
    } steps[] = {{1000, 0}, {1099, 0}, {1100, 0}, {1150, 1}, {1200, 1}, {1250, 2},
                 {1300, 2}, {1400, 3}, {1450, 0}, {1500, 0}, {1550, 1}};
    for (const Step& s : steps) {
        engine->m_frameTime = s.now;
        const std::vector<std::uint32_t> f = Drawn();
        EXPECT_EQ(At(f, 100 + 385, 300 + 185), kFrameColours[s.drawn]) << s.now;
    }
    // A page still revealing keeps the animation where it stands.
    const std::uint8_t frame = tb.m_clickWaitFrame;
    const std::uint32_t due = tb.m_clickWaitDue;
    tb.m_currentLine = 0;
    engine->m_frameTime = 5000;
    Drawn();
    EXPECT_EQ(tb.m_clickWaitFrame, frame);
    EXPECT_EQ(tb.m_clickWaitDue, due);
    // A due time beyond the millisecond wrap is not reached early.
    tb.m_currentLine = -1;
    tb.m_clickWaitDue = 0x10u;
    MessageWindow::StepClickWait(tb, 0xFFFFFFF0u);
    EXPECT_EQ(tb.m_clickWaitFrame, frame);
    MessageWindow::StepClickWait(tb, 0x10u);
    EXPECT_EQ(tb.m_clickWaitFrame, (frame + 1) % 4);
}

// The name is centred in the plate width by its byte count; lines go 30 px apart from
// row 100; a listed word is boxed in its colour with the text's own alpha kept.
TEST_F(MessageDrawTest, RenderingPlacesNameAndLinesAndCoversListedWords) {
    engine->m_vars.m_sys[28] = 1;
    std::snprintf(text, sizeof text, "%s", Sjis("あいばかう\\nえ").c_str());
    std::snprintf(name, sizeof name, "%s", Sjis("ユウ").c_str());
    MessageWindow::ShowMessage(*engine, text, sizeof text, name, sizeof name, "");
    // (200 - 4 bytes x 10 px) / 2.
    const int nameX = FirstInkedColumn(TEXT_SLOT_NAME_Y, 30);
    EXPECT_GE(nameX, 80);
    EXPECT_LT(nameX, 90);
    EXPECT_GE(FirstInkedColumn(TEXT_SLOT_LINES_Y, 30), 0);
    EXPECT_GE(FirstInkedColumn(TEXT_SLOT_LINES_Y + 30, 30), 0);
    EXPECT_EQ(FirstInkedColumn(TEXT_SLOT_LINES_Y + 60, 30), -1);
    // "ばか" starts at byte 6 of "　あいばかう": x 60 to 100 of row 100 on.
    std::vector<ListedWordBox> boxes;
    ASSERT_EQ(MessageWindow::FindListedWords(engine->m_textBox, &boxes), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].x, 60);
    int covered = 0;
    for (int y = TEXT_SLOT_LINES_Y; y < TEXT_SLOT_LINES_Y + 30; ++y)
        for (int x = boxes[0].x; x < boxes[0].x + boxes[0].width; ++x) {
            const std::uint32_t p = TextPixel(MESSAGE_TEXT_SLOT, x, y);
            if (p >> 24 == 0) continue;
            EXPECT_EQ(p & 0xFFFFFFu, 0x00FF00u) << x << "," << y;
            ++covered;
        }
    EXPECT_GT(covered, 20);
    // The outline slot was copied before the covering: its colour is the outline's own.
    EXPECT_NE(TextPixel(MESSAGE_OUTLINE_SLOT, boxes[0].x + 10, TEXT_SLOT_LINES_Y + 15) & 0xFFFFFFu,
              0x00FF00u);
    // Clearing leaves no ink in either slot.
    EXPECT_EQ(MessageWindow::ClearTextSlots(*engine), 1u);
    EXPECT_EQ(FirstInkedColumn(TEXT_SLOT_LINES_Y, 30), -1);
}

TEST_F(MessageDrawTest, TextKeepsItsWeightAfterADeviceRebuild) {
    engine->m_textBox.m_fontWeight = 700;
    ShowComplete("あい");
    GraphicsSystem& g = engine->m_graphics;
    ASSERT_EQ(g.BackupSlots(), 1);
    g.Release(0);
    ASSERT_EQ(g.InitDevice(engine->m_window.m_window, 0, 800, 600, 0), 1);
    ASSERT_EQ(g.RestoreSlots(engine->m_window.m_window), 1);
    EXPECT_EQ(g.m_textSlots[MESSAGE_TEXT_SLOT].m_weight, 0u);
    ShowComplete("うえ");
    EXPECT_EQ(g.m_textSlots[MESSAGE_TEXT_SLOT].m_weight, 700u);
}

// The face goes into slot 2067 as a character picture and is drawn with its bottom
// centre at the face position; the same name keeps it, an empty one releases it.
TEST_F(MessageDrawTest, FaceLoadsReleasesAndDrawsAtItsPlace) {
    WriteGrp("chr/fyuu.grp", testing_support::SolidPicture(20, 20, 0xFF00FF00u));
    Texture& slot = engine->m_graphics.m_imageSlots[FACE_SLOT];
    char face[kPageFaceSize] = "fyuu";
    EXPECT_EQ(MessageWindow::SetFaceImage(*engine, face, sizeof face, ""), 1u);
    EXPECT_EQ(slot.m_imageWidth, 20u);
    EXPECT_EQ(MessageWindow::SetFaceImage(*engine, face, sizeof face, "fyuu"), 1u);
    EXPECT_NE(slot.Gpu(), nullptr);

    MessageWindow::SetVisible(*engine, 1, 1);
    engine->m_graphics.m_textSlots[MESSAGE_TEXT_SLOT].Fill(0, 0, 0, 0);
    engine->m_graphics.m_textSlots[MESSAGE_OUTLINE_SLOT].Fill(0, 0, 0, 0);
    engine->m_vars.m_sys[15] = 1;
    const std::vector<std::uint32_t> f = Drawn();
    // Window (100, 300) + (50 - 10, 100 - 20).
    EXPECT_EQ(At(f, 140, 380), 0x00FF00u);
    EXPECT_EQ(At(f, 159, 399), 0x00FF00u);
    EXPECT_EQ(At(f, 139, 385), kBlack);
    EXPECT_EQ(At(f, 150, 400), kBlack);
    engine->m_vars.m_sys[15] = 0;
    EXPECT_EQ(At(Drawn(), 150, 390), kBlack);

    char none[kPageFaceSize] = "";
    EXPECT_EQ(MessageWindow::SetFaceImage(*engine, none, sizeof none, ""), 0u);
    EXPECT_EQ(slot.Gpu(), nullptr);
    char missing[kPageFaceSize] = "fnobody";
    MessageWindow::SetFaceImage(*engine, missing, sizeof missing, "");
    EXPECT_EQ(slot.Gpu(), nullptr);
}

// The decoration is drawn by the call whose arrangement matches the frame's, once.
TEST_F(MessageDrawTest, DecorationArrangementAndOncePerFrame) {
    struct Case {
        std::uint8_t layout;
        std::int32_t dx, dy;
        std::int32_t arrangement;
    } cases[] = {{0, 0, 0, 0}, {0, 80, 0, 2}, {1, 0, 30, 1}, {1, 0, 0, -1}};
    for (const Case& c : cases) {
        engine->m_vars.m_sys[1] = c.layout;
        engine->m_drawOffsetX = c.dx;
        engine->m_drawOffsetY = c.dy;
        EXPECT_EQ(MessageWindow::DecorationArrangement(*engine), c.arrangement);
        engine->m_textBox.m_decorationRedraw = 1;
        std::uint32_t drawn = 0;
        for (std::uint32_t a : {0u, 2u, 1u}) drawn += MessageWindow::DrawDecoration(*engine, a);
        EXPECT_EQ(drawn, c.arrangement < 0 ? 0u : 1u) << int(c.layout) << c.dx << c.dy;
        EXPECT_EQ(engine->m_textBox.m_decorationRedraw, c.arrangement < 0 ? 1u : 0u);
    }
    engine->m_drawOffsetX = engine->m_drawOffsetY = 0;
}

}  // namespace
