#include "screens/backlog_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "scenario/message/message_window.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "tests/common/test_support.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace testing_support;

// Four records a page, 120 pixels apart; voice buttons to the right of each record, the
// scroll buttons at the right edge and the bar between them.
const char kBacklogSystem[] =
    "[CHARACTER]\r\n"
    "CHR_MAX=1\r\n"
    "CHR_PARAM_01=アキ,AK,100\r\n"
    "[SYSTEM]\r\n"
    "SYS_DEF_SOUND_VOLUME=100,100,100,100\r\n"
    "[BACKLOG]\r\n"
    "BACKLOG_MAX=4\r\n"
    "BACKLOG_FONT_SIZE=16\r\n"
    "BACKLOG_NEXT_LINE=20\r\n"
    "BACKLOG_POS_X=50\r\n"
    "BACKLOG_POS_Y=50\r\n"
    "BACKLOG_NEXT_X=0\r\n"
    "BACKLOG_NEXT_Y=120\r\n"
    "BACKLOG_NAME_X=0\r\n"
    "BACKLOG_NAME_Y=-20\r\n"
    "BACKLOG_VOICE=600,0,0,0,40,20\r\n"
    "BACKLOG_SCROLL=700,50,0,0,40,20,0,400\r\n"
    "BACKLOG_SLIDE=700,100,0,40,40,20,0,300\r\n";

// 38 plain pages, then the garden and the night, which has a voice: 40 pages.
std::string FortyPages() {
    std::string s;
    for (int i = 0; i < 38; ++i) s += "0:0 z\"ページ" + std::to_string(i) + "\"\n";
    s += "32:0 u16 1 z\"bg_park\"\n0:0 z\"庭のページ\"\n";
    s += "32:0 u16 1 z\"bg_night\"\n0:1 z\"夜のページ,AK0001\"\n";
    return s;
}

class BacklogScreenTest : public ScreenFixture {
protected:
    void StartGame() {
        WriteGrp("system/sys_backlog_base.grp", 800, 600);
        WriteGrp("system/sys_backlog_button.grp", 80, 80);
        WriteGrp("system/sys_message_base.grp", 760, 170);
        for (const char* s : {"sse_041", "sse_042"}) WriteTone(std::string("sse/") + s + ".wav");
        WriteTone("voice/AK0001.wav", 2.0);
        WriteGrp("grp/bg_park.grp", 800, 600, 0xFF00FF00u);
        WriteGrp("grp/bg_night.grp", 800, 600, 0xFF0000FFu);
        Start(FortyPages(), (std::string(kScreenTestSystem) + kBacklogSystem + "[END]\r\n").c_str());
        Frames(10);
        const std::string last = Sjis("　夜のページ");
        for (int i = 0; i < 200 && engine->m_textBox.m_page.m_text[0] != last; ++i) {
            ClickAt(400, 500);
            Frames(6);
        }
        ASSERT_EQ(std::string(engine->m_textBox.m_page.m_text[0]), last);
        Frames(20);
    }
    std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    std::string Voice() const { return engine->m_channels[SOUND_CH_VOICE].name; }
};

// The wheel opens the list on the newest page of the 32 records kept; the older button
// steps one record at a time; a record's voice button replays its voice; a right click
// closes back to the message that still waits.
TEST_F(BacklogScreenTest, ListModePagesThroughTheRecordsAndReplaysAVoice) {
    StartGame();
    Engine& e = *engine;
    Backlog& log = e.m_backlog;
    ASSERT_EQ(log.m_count, 32);
    e.m_vars.m_sys[61] = 0;
    e.m_channels[SOUND_CH_VOICE].name[0] = 0;
    TurnWheel(false);
    SystemScreen& p = e.m_pages[BACKLOG_PAGE];
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_BACKLOG);
    EXPECT_EQ(log.m_position, 28) << "the newest page";
    EXPECT_EQ(log.m_scrollRange, 28);
    ASSERT_GE(log.m_knobButton, 0);
    EXPECT_EQ(e.m_buttonList.m_buttons[log.m_knobButton].m_kind, SW_SLIDE);
    EXPECT_EQ(std::string(e.m_buttonList.m_buttons[p.m_firstRange.end - 1].m_text), "AK0001");
    ASSERT_TRUE(FramesUntil(BACKLOG_PAGE, PAGE_STATE_BACKLOG_IDLE));

    ClickAt(710, 60);  // older
    Frames(3);
    EXPECT_EQ(log.m_position, 27);
    EXPECT_EQ(p.m_state, PAGE_STATE_BACKLOG_IDLE);
    EXPECT_EQ(p.m_firstRange.end, static_cast<std::uint32_t>(log.m_firstButton)) << "no voice on this page";
    TurnWheel(true);
    ASSERT_TRUE(FramesUntil(BACKLOG_PAGE, PAGE_STATE_BACKLOG_IDLE));
    EXPECT_EQ(log.m_position, 28);
    for (int i = 0; i < 30; ++i) {
        ClickAt(710, 60);
        Frames(2);
    }
    EXPECT_EQ(log.m_position, 0) << "down to the oldest";
    for (int i = 0; i < 40; ++i) TurnWheel(true);
    ASSERT_EQ(log.m_position, 28);

    ClickAt(650, 415);  // the newest record's voice
    Frames(2);
    EXPECT_EQ(Voice(), "AK0001");
    RightClick();
    ASSERT_TRUE(FramesUntil(BACKLOG_PAGE, PAGE_STATE_FREE));
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(std::string(e.m_textBox.m_page.m_text[0]), Sjis("　夜のページ"));
}

// Record mode opens on the newest record and replays its voice; a wheel turn away shows
// the record before it as the screen looked then, the old scene redrawn through render
// target 9; past the newest the screen closes.
TEST_F(BacklogScreenTest, RecordModeRedrawsTheCapturedScene) {
    StartGame();
    Engine& e = *engine;
    EXPECT_EQ(Pixel(100, 100), 0x0000FFu) << "the night now";
    e.m_vars.m_sys[61] = 1;
    e.m_channels[SOUND_CH_VOICE].name[0] = 0;
    TurnWheel(false);
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_BACKLOG);
    EXPECT_EQ(e.m_pages[BACKLOG_PAGE].m_state, PAGE_STATE_BACKLOG_RECORD) << "no opening fade";
    EXPECT_EQ(e.m_backlog.m_recordPosition, 31);
    EXPECT_EQ(Voice(), "AK0001");
    EXPECT_EQ(Pixel(100, 100), 0x0000FFu);
    TurnWheel(false);
    EXPECT_EQ(e.m_backlog.m_recordPosition, 30);
    EXPECT_EQ(Pixel(100, 100), 0x00FF00u) << "the garden of the older record";
    TurnWheel(false);
    EXPECT_EQ(Pixel(100, 100), 0x000000u) << "before the garden nothing was shown";
    TurnWheel(true);
    TurnWheel(true);
    EXPECT_EQ(e.m_backlog.m_recordPosition, 31);
    TurnWheel(true);
    ASSERT_TRUE(FramesUntil(BACKLOG_PAGE, PAGE_STATE_FREE));
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
}

// The face of a record: the first FACE_CMP_SIZE bytes of its voice against those of the
// character pictures, a size past the 9 bytes the compare holds cut to 9.
TEST_F(BacklogScreenTest, RecordFaceByThePrefixOfTheVoice) {
    WriteGrp("chr/fAK_smile.grp", 100, 100);
    WriteGrp("chr/fAKIRA00001.grp", 100, 100);
    Start("0:0 z\"一つ目\"\n0:0 z\"二つ目\"\n", (std::string(kScreenTestSystem) + "[END]\r\n").c_str());
    Frames(10);
    Engine& e = *engine;
    Backlog& log = e.m_backlog;
    ASSERT_EQ(log.m_count, 1);
    struct Case {
        std::uint32_t compare;
        const char* voice;
        const char* pictures[2];
        bool face;
    } cases[] = {
        {2, "AK0001", {"AO_smile", "AK_smile"}, true},  {2, "AK0001", {"AO_smile", ""}, false},
        {0, "AK0001", {"AK_smile", ""}, false},         {50, "AKIRA000012", {"AKIRA00001", ""}, true},
        {50, "AKIRA000012", {"AKIRB00001", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice + std::string(" ") + c.pictures[0]);
        e.m_textBox.m_faceCompareLength = c.compare;
        std::snprintf(log.m_pages[0].m_voice, kPageVoiceSize, "%s", c.voice);
        for (int i = 0; i < 2; ++i)
            std::snprintf(log.m_characters[0][i].m_name, kSnapshotNameSize, "%s", c.pictures[i]);
        ASSERT_EQ(BacklogScreen::Open(e, 1), 1u);
        EXPECT_EQ(e.m_graphics.m_imageSlots[BACKLOG_FACE_SLOT].Gpu() != nullptr, c.face);
        SystemScreen::Close(e, &e.m_pages[BACKLOG_PAGE]);
    }
    EXPECT_EQ(BacklogScreen::Open(e, 2), 0u) << "no third mode";
}

// Where the bright pixels of an area lie (left, top, right, bottom, inclusive); all -1
// when there are none.
struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const Ink&) const = default;
    void Add(int x, int y) {
        if (left < 0 || x < left) left = x;
        if (top < 0 || y < top) top = y;
        if (x > right) right = x;
        if (y > bottom) bottom = y;
    }
    Ink From(int x, int y) const { return left < 0 ? *this : Ink{left - x, top - y, right - x, bottom - y}; }
};

std::ostream& operator<<(std::ostream& out, const Ink& i) {
    return out << "(" << i.left << ", " << i.top << ")-(" << i.right << ", " << i.bottom << ")";
}

// The message window's name plate 100 x 28 at (20, 10) of the window, the name 4 and 2
// from it, the lines below it; the list's names in the window's font size, 40 above
// their records.
std::string NameSystem(int nameType) {
    std::string backlog = kBacklogSystem;
    backlog.replace(backlog.find("BACKLOG_FONT_SIZE=16"), 20, "BACKLOG_FONT_SIZE=20");
    backlog.replace(backlog.find("BACKLOG_NAME_Y=-20"), 18, "BACKLOG_NAME_Y=-40");
    return std::string("[GAMESYSTEM]\r\n") + kMessageWindowSection +
           "TEXT_DRAW_NEXT=30\r\n"
           "TEXT_DRAW_POS_X=40\r\n"
           "TEXT_DRAW_POS_Y=60\r\n"
           "NAME_DRAW_TYPE=" +
           std::to_string(nameType) +
           "\r\n"
           "NP_DRAW_POS_X=20\r\n"
           "NP_DRAW_POS_Y=10\r\n"
           "NAME_DRAW_PLUS_X=4\r\n"
           "NAME_DRAW_PLUS_Y=2\r\n"
           "NP_DRAW_WIDTH=100\r\n"
           "NP_DRAW_HEIGHT=28\r\n" +
           kConfirmBoxSection + backlog + "[END]\r\n";
}

class BacklogNameTest : public BacklogScreenTest {
protected:
    // The bright pixels of the back buffer in the band of the window's name plate.
    Ink PlateBand() {
        constexpr int kX = 0, kY = 420, kW = 800, kH = 50;
        std::vector<std::uint8_t> p(static_cast<std::size_t>(kW) * kH * 3);
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p.data(), kX, kY, kW, kH), 1);
        Ink ink;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint8_t* c = &p[(static_cast<std::size_t>(y) * kW + x) * 3];
                if (c[0] > 100 || c[1] > 100 || c[2] > 100) ink.Add(kX + x, kY + y);
            }
        return ink;
    }
    // The drawn pixels of a text slot's area.
    Ink TextInk(int slot, int x0, int y0, int w, int h) {
        Texture& t = engine->m_graphics.m_textSlots[slot];
        std::unique_ptr<std::uint8_t[]> px;
        Ink ink;
        if (!t.CopyPixels(&px)) return ink;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (px[(static_cast<std::size_t>(y) * t.m_imageWidth + x) * 4 + 3] > 100) ink.Add(x, y);
        return ink;
    }
    void ShowWhole() {
        ASSERT_TRUE(FramesUntil(MESSAGE_PAGE, PAGE_STATE_COMPLETE, 400));
        Frame();
    }
};

// A speaker's name in the backlog stands where the message window puts it, for both
// name rules: in the list by the window's rule within the list's 100 pixels (centred
// there with NAME_DRAW_TYPE 1), in record mode as the window's plate shows it, centred
// in NP_DRAW_WIDTH and cut to the plate; a name wider than the plate is cut on both
// sides when centred.
TEST_F(BacklogNameTest, NamesStandWhereTheMessageWindowPutsThem) {
    const std::string shortName = Sjis("アキ"), longName = Sjis("アキラアキラアキラ");
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Start("0:2 z\"アキ,こんにちは\"\n0:2 z\"アキラアキラアキラ,さようなら\"\n0:0 z\"おわり\"\n",
              NameSystem(type).c_str());
        Engine& e = *engine;
        ShowWhole();
        ASSERT_EQ(std::string(e.m_textBox.m_page.m_name), shortName);
        const Ink windowShort = PlateBand();
        const Ink slotShort = TextInk(MESSAGE_TEXT_SLOT, 0, 10, 400, 40).From(0, 10);
        ASSERT_GE(windowShort.left, 44);
        EXPECT_LT(windowShort.right, 144);
        EXPECT_EQ(windowShort.left - 44 >= 25, type == 1) << "centred: (100 - 40) / 2 from the plate";
        ClickAt(400, 500);
        ShowWhole();
        ASSERT_EQ(std::string(e.m_textBox.m_page.m_name), longName);
        const Ink windowLong = PlateBand();
        EXPECT_GE(windowLong.left, 44);
        EXPECT_LE(windowLong.right, 143) << "cut to the plate";

        // Record mode shows the newest record first, then the one before.
        ASSERT_EQ(BacklogScreen::Open(e, 1), 1u);
        Frame();
        EXPECT_EQ(PlateBand(), windowLong);
        TurnWheel(false);
        EXPECT_EQ(PlateBand(), windowShort);
        RightClick();
        ASSERT_TRUE(FramesUntil(BACKLOG_PAGE, PAGE_STATE_FREE));

        // The list: the first record's name above it, at (50, 10).
        ASSERT_EQ(BacklogScreen::Open(e, 0), 1u);
        ASSERT_TRUE(FramesUntil(BACKLOG_PAGE, PAGE_STATE_BACKLOG_IDLE));
        ASSERT_EQ(e.m_backlog.m_count, 2);
        EXPECT_EQ(TextInk(BACKLOG_TEXT_SLOT, 0, 10, 400, 28).From(50, 10), slotShort);
        TearDown();
        SetUp();
    }
}

}  // namespace
