// The calendar and the gauge: the names they refuse, their fades on the test clock and
// the locks, the configuration keys, the gauge's draw gate, a game slot that brings both
// back, and a script that shows them end to end on the headless window.
#include "scenario/effects/calendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "scenario/save/save_data.h"
#include "scenario/script/script_interpreter.h"
#include "tests/scenario/effects/small_screen_fixture.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using testing_support::BackBufferPixel;
using testing_support::ColourNear;
using testing_support::SolidPicture;
using testing_support::TgaBytes;

const std::string kLongest(31, 'a');
const std::string kTooLong(32, 'a');
// A name that a cut at the field would turn into the loaded one.
const std::string kLoadedPlusMore = "cal_a" + std::string(40, 'x');

TEST(CalendarTest, CalendarNamesThatAreRefused) {
    struct Row {
        const char* name;
        std::uint32_t result;
        const char* after;
    } rows[] = {
        {nullptr, 0, "cal_a"},
        {"", 0, "cal_a"},
        {"-", 0, "cal_a"},
        {"cal_a", 0, "cal_a"},  // already loaded
        {kTooLong.c_str(), 0, "cal_a"},
        {kLoadedPlusMore.c_str(), 0, "cal_a"},
        {kLongest.c_str(), 1, kLongest.c_str()},
        {"cal_b", 1, "cal_b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name ? r.name : "(null)");
        Calendar c;
        ASSERT_EQ(c.SetName("cal_a"), 1u);
        EXPECT_EQ(c.SetName(r.name), r.result);
        EXPECT_STREQ(c.m_name, r.after);
    }
}

TEST(CalendarTest, GaugeValuesAndNames) {
    struct Row {
        std::uint32_t value;
        const char* name;
        std::uint32_t result;
        std::uint32_t valueAfter;
        const char* nameAfter;
    } rows[] = {
        {0, "gauge_b", 1, 0, ""},  // level 0 forgets the picture
        {3, nullptr, 0, 1, "gauge_a"},
        {3, "", 0, 1, "gauge_a"},
        {3, kTooLong.c_str(), 0, 1, "gauge_a"},
        {2, "-", 0, 2, "gauge_a"},  // the level only
        {4, "gauge_a", 1, 4, "gauge_a"},
        {5, kLongest.c_str(), 1, 5, kLongest.c_str()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name ? r.name : "(null)");
        EcstacyNavi g;
        ASSERT_EQ(g.SetValue(1, "gauge_a"), 1u);
        EXPECT_EQ(g.SetValue(r.value, r.name), r.result);
        EXPECT_EQ(g.m_value, r.valueAfter);
        EXPECT_STREQ(g.m_name, r.nameAfter);
    }
}

// 500 ms each way from the configured place; half way at 250 ms.
TEST(CalendarTest, CalendarFadesOnTheTestClock) {
    Calendar c;
    c.m_place.m_x = -1;
    c.m_place.m_y = 30;
    c.m_image.SetSourceRect(0, 0, 100, 60);
    EXPECT_EQ(c.Hide(500), 0u) << "a hidden calendar does not fade out";
    EXPECT_EQ(c.m_place.m_busy, 0u);
    ASSERT_EQ(c.Show(1000), 1u);
    struct Probe {
        std::uint32_t now;
        float alpha;
        std::uint32_t busy, shown, hiding;
    } fadeIn[] = {{1000, 0.0f, 1, 1, 0}, {1250, 0.5f, 1, 1, 0}, {1500, 1.0f, 0, 1, 0}, {1800, 1.0f, 0, 1, 0}};
    for (const Probe& p : fadeIn) {
        SCOPED_TRACE(p.now);
        EXPECT_EQ(c.Update(p.now), p.busy);
        EXPECT_NEAR(c.m_image.m_current.m_alpha, p.alpha, 0.01f);
        EXPECT_EQ(c.m_shown, p.shown);
    }
    EXPECT_EQ(c.m_image.m_current.m_position[0], -1.0f);
    EXPECT_EQ(c.m_image.m_current.m_position[1], 30.0f);
    EXPECT_EQ(c.m_image.m_current.m_rect[RECT_WIDTH], 100) << "the fade keeps the picture's rectangle";

    ASSERT_EQ(c.Hide(2000), 1u);
    const Probe fadeOut[] = {{2250, 0.5f, 1, 1, 1}, {2499, 0.0f, 1, 1, 1}, {2500, 0.0f, 0, 0, 0}};
    for (const Probe& p : fadeOut) {
        SCOPED_TRACE(p.now);
        EXPECT_EQ(c.Update(p.now), p.busy);
        EXPECT_NEAR(c.m_image.m_current.m_alpha, p.alpha, 0.01f);
        EXPECT_EQ(c.m_shown, p.shown) << "drawn while it fades out";
        EXPECT_EQ(c.m_place.m_hiding, p.hiding);
    }

    // A fade-in cut off by Hide fades out from full opacity; Show again starts from
    // transparent.
    c.Show(3000);
    c.Update(3100);
    EXPECT_NEAR(c.m_image.m_current.m_alpha, 0.2f, 0.01f);
    c.Hide(3100);
    c.Update(3100);
    EXPECT_NEAR(c.m_image.m_current.m_alpha, 1.0f, 0.01f);
    c.Show(3200);
    c.Update(3200);
    EXPECT_NEAR(c.m_image.m_current.m_alpha, 0.0f, 0.01f);
    EXPECT_EQ(c.m_place.m_hiding, 0u);
}

// The gauge has no shown flag: its fade-out runs also when it was never visible.
TEST(CalendarTest, GaugeFadesOutAlsoWhenNotVisible) {
    EcstacyNavi g;
    ASSERT_EQ(g.Hide(1000), 1u);
    EXPECT_EQ(g.Update(1250), 1u);
    EXPECT_NEAR(g.m_image.m_current.m_alpha, 0.5f, 0.01f);
    EXPECT_EQ(g.m_place.m_hiding, 1u);
    EXPECT_EQ(g.Update(1500), 0u);
    EXPECT_EQ(g.m_place.m_hiding, 0u);
    ASSERT_EQ(g.Show(2000), 1u);
    EXPECT_EQ(g.Update(2250), 1u);
    EXPECT_NEAR(g.m_image.m_current.m_alpha, 0.5f, 0.01f);
}

// A lock refuses its direction and leaves everything as it was.
TEST(CalendarTest, LocksRefuseTheirFade) {
    struct Row {
        std::uint16_t showLock, hideLock;
        std::uint32_t show, hide;
    } rows[] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 7, 1, 0}, {65535, 65535, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.showLock << "," << r.hideLock);
        Calendar c;
        EcstacyNavi g;
        for (OverlayPlace* p : {&c.m_place, &g.m_place}) {
            p->m_showLock = r.showLock;
            p->m_hideLock = r.hideLock;
        }
        EXPECT_EQ(c.Show(1000), r.show);
        EXPECT_EQ(c.m_shown, r.show);
        EXPECT_EQ(g.Show(1000), r.show);
        EXPECT_EQ(g.m_place.m_busy, r.show);
        // A shown calendar at rest, at full opacity.
        c.m_shown = 1;
        c.m_place.m_busy = 0;
        c.m_image.SetAlpha(1.0f, 0);
        g.m_place.m_busy = 0;
        g.m_image.SetAlpha(1.0f, 0);
        EXPECT_EQ(c.Hide(2000), r.hide);
        EXPECT_EQ(c.m_place.m_hiding, r.hide);
        EXPECT_EQ(g.Hide(2000), r.hide);
        EXPECT_EQ(g.m_place.m_hiding, r.hide);
        c.Update(2250);
        g.Update(2250);
        const float alpha = r.hide ? 0.5f : 1.0f;
        EXPECT_NEAR(c.m_image.m_current.m_alpha, alpha, 0.01f);
        EXPECT_NEAR(g.m_image.m_current.m_alpha, alpha, 0.01f);
    }
}

// A restart hides the calendar at once and forgets its name; the picture's place,
// size, locks and the image object stay.
TEST(CalendarTest, ClearHidesAtOnce) {
    Calendar c;
    c.SetName("cal_a");
    c.m_place.m_slot = CALENDAR_SLOT;
    c.m_place.m_width = 100;
    c.m_place.m_hideLock = 2;
    c.Show(1000);
    c.Update(1250);
    c.Clear();
    EXPECT_STREQ(c.m_name, "");
    EXPECT_EQ(c.m_shown, 0u);
    EXPECT_EQ(c.m_place.m_busy, 0u);
    EXPECT_EQ(c.m_place.m_slot, static_cast<std::uint32_t>(CALENDAR_SLOT));
    EXPECT_EQ(c.m_place.m_width, 100);
    EXPECT_EQ(c.m_place.m_hideLock, 2);
    EXPECT_NEAR(c.m_image.m_current.m_alpha, 0.5f, 0.01f);
    EXPECT_EQ(c.Update(1500), 0u) << "no fade runs on";
}

// An Engine on a game folder with the overlays' pictures in chr/: green 100 x 60 and
// blue 100 x 60 calendar leaves, a yellow 40 x 20 gauge.
class CalendarEngineTest : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        Write("chr/cal_green.tga", TgaBytes(SolidPicture(100, 60, 0xFF00FF00u)));
        Write("chr/cal_blue.tga", TgaBytes(SolidPicture(100, 60, 0xFF0000FFu)));
        Write("chr/gauge.tga", TgaBytes(SolidPicture(40, 20, 0xFFFFFF00u)));
    }
    static std::string System(const char* overlayKeys) {
        return "[GAMESYSTEM]\r\n[SYSTEM]\r\nSYS_DEF_TEXTSPEED=9\r\n" +
               testing_support::kMessageWindowSection + overlayKeys + "[END]\r\n";
    }
    // Shuts the running Engine down and starts a fresh one on the same folder.
    void Restart() {
        engine->Shutdown();
        engine->m_graphics.Release(1);
        engine = std::make_unique<Engine>();
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "script-run");
        ASSERT_EQ(engine->Init(0), 1u);
    }
    std::uint32_t Pixel(int x, int y) { return BackBufferPixel(*engine, x, y); }
};

TEST_F(CalendarEngineTest, PlacesFromTheConfigurationAndPicturesByName) {
    // x 65535 is -1; the gauge's missing fields keep 0.
    Start("0:0 z\"一\"\n", System("CALENDER_STAT=65535,30,0,1\r\nECSTACY_NAVI_STAT=700\r\n").c_str());
    Engine& e = *engine;
    EXPECT_EQ(e.m_calendar.m_place.m_x, -1);
    EXPECT_EQ(e.m_calendar.m_place.m_y, 30);
    EXPECT_EQ(e.m_calendar.m_place.m_showLock, 0);
    EXPECT_EQ(e.m_calendar.m_place.m_hideLock, 1);
    EXPECT_EQ(e.m_gauge.m_place.m_x, 700);
    EXPECT_EQ(e.m_gauge.m_place.m_y, 0);

    // Loading starts no fade; a picture that is missing keeps the slot and size but
    // the name all the same.
    EXPECT_EQ(e.SetCalendar("cal_green"), 1u);
    const OverlayPlace& cp = e.m_calendar.m_place;
    EXPECT_EQ(cp.m_slot, static_cast<std::uint32_t>(CALENDAR_SLOT));
    EXPECT_EQ(cp.m_width, 100);
    EXPECT_EQ(cp.m_height, 60);
    EXPECT_EQ(e.m_calendar.m_image.m_current.m_rect[RECT_HEIGHT], 60);
    EXPECT_EQ(cp.m_busy, 0u);
    EXPECT_EQ(e.m_calendar.m_shown, 0u);
    EXPECT_EQ(e.SetCalendar("cal_green"), 0u);
    EXPECT_EQ(e.SetCalendar("cal_missing"), 0u);
    EXPECT_STREQ(e.m_calendar.m_name, "cal_missing");
    EXPECT_EQ(cp.m_width, 100);
    EXPECT_EQ(e.m_graphics.m_imageSlots[CALENDAR_SLOT].m_imageWidth, 100u);

    // The gauge: a name fades in, also the same one again; level 0 fades out from full
    // opacity and returns 0.
    e.m_frameTime = 5000;
    EXPECT_EQ(e.SetEcstacyNavi(2, "gauge"), 1u);
    EXPECT_EQ(e.m_gauge.m_place.m_slot, static_cast<std::uint32_t>(GAUGE_SLOT));
    EXPECT_EQ(e.m_gauge.m_place.m_width, 40);
    e.UpdateEcstacyNavi(5250);
    EXPECT_NEAR(e.m_gauge.m_image.m_current.m_alpha, 0.5f, 0.01f);
    EXPECT_EQ(e.SetEcstacyNavi(3, "gauge"), 1u);
    EXPECT_EQ(e.SetEcstacyNavi(2, "-"), 0u);
    EXPECT_EQ(e.m_gauge.m_value, 2u);
    EXPECT_EQ(e.SetEcstacyNavi(0, "gauge"), 0u);
    EXPECT_EQ(e.m_gauge.m_value, 0u);
    EXPECT_STREQ(e.m_gauge.m_name, "");
    EXPECT_EQ(e.m_gauge.m_place.m_hiding, 1u);
    e.UpdateEcstacyNavi(5000);
    EXPECT_NEAR(e.m_gauge.m_image.m_current.m_alpha, 1.0f, 0.01f);
    // A name too long for the field loads nothing, not even a picture its first 31
    // bytes would name.
    const std::string longName = "gauge" + std::string(40, 'x');
    Write("chr/" + longName.substr(0, 31) + ".tga", TgaBytes(SolidPicture(8, 8, 0xFFFFFFFFu)));
    EXPECT_EQ(e.SetEcstacyNavi(4, longName.c_str()), 0u);
    EXPECT_EQ(e.m_gauge.m_value, 0u);
    EXPECT_EQ(e.m_gauge.m_place.m_width, 40);
}

// Drawn for the levels up to the count setting + 1, and only with the setting on.
TEST_F(CalendarEngineTest, GaugeDrawGate) {
    Start("0:0 z\"一\"\n", System("").c_str());
    Engine& e = *engine;
    ASSERT_EQ(e.SetEcstacyNavi(1, "gauge"), 1u);
    struct Row {
        std::uint8_t on, count;
        std::uint32_t value, drawn;
    } rows[] = {{0, 9, 1, 0}, {1, 1, 3, 0}, {1, 2, 3, 1},     {1, 0, 1, 1},
                {1, 0, 2, 0}, {1, 0, 0, 1}, {1, 255, 256, 1}, {1, 255, 257, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.on) << "," << int(r.count) << "," << r.value);
        e.m_vars.m_sys[12] = r.on;
        e.m_vars.m_sys[13] = r.count;
        e.m_gauge.m_value = r.value;
        EXPECT_EQ(e.DrawEcstacyNavi(), r.drawn);
    }
}

// A game slot keeps both records whole; loading it shows the calendar again where it
// stood without a fade, and plays the gauge's fade-in again.
TEST_F(CalendarEngineTest, GameSlotBringsBothBack) {
    Start("0:0 z\"一\"\n0:0 z\"二\"\n", System("CALENDER_STAT=10,20,0,0\r\n").c_str());
    Frames(10);
    Engine& e = *engine;
    ASSERT_EQ(e.SetCalendar("cal_green"), 1u);
    ASSERT_EQ(e.ShowCalendar(), 1u);
    ASSERT_EQ(e.SetEcstacyNavi(2, "gauge"), 1u);
    Frames(20);
    ASSERT_EQ(e.m_calendar.m_place.m_busy, 0u);
    // What the save holds, not the configuration, comes back.
    e.m_calendar.m_place.m_y = 44;
    e.m_calendar.m_place.m_hideLock = 5;
    e.m_calendar.m_image.SetPosition(10, 44, 0);
    ASSERT_EQ(SaveData::Write(e, 2), 1u);

    Restart();
    Engine& f = *engine;
    Frame();
    EXPECT_EQ(f.m_calendar.m_shown, 0u);
    ASSERT_EQ(SaveData::Read(f, 2, 0), 1u);
    const Calendar& c = f.m_calendar;
    EXPECT_STREQ(c.m_name, "cal_green");
    EXPECT_EQ(c.m_shown, 1u);
    EXPECT_EQ(c.m_place.m_slot, static_cast<std::uint32_t>(CALENDAR_SLOT));
    EXPECT_EQ(c.m_place.m_x, 10);
    EXPECT_EQ(c.m_place.m_y, 44);
    EXPECT_EQ(c.m_place.m_hideLock, 5);
    EXPECT_EQ(c.m_place.m_busy, 0u);
    EXPECT_NEAR(c.m_image.m_current.m_alpha, 1.0f, 0.01f);
    EXPECT_EQ(f.m_graphics.m_imageSlots[CALENDAR_SLOT].m_imageWidth, 100u);
    const EcstacyNavi& g = f.m_gauge;
    EXPECT_EQ(g.m_value, 2u);
    EXPECT_STREQ(g.m_name, "gauge");
    EXPECT_EQ(g.m_place.m_slot, static_cast<std::uint32_t>(GAUGE_SLOT));
    EXPECT_EQ(g.m_place.m_busy, 1u) << "the fade-in plays again";
    EXPECT_EQ(f.m_graphics.m_imageSlots[GAUGE_SLOT].m_imageWidth, 40u);
    Frame(250);
    EXPECT_NEAR(g.m_image.m_current.m_alpha, 0.5f, 0.05f);

    // Restarting from the beginning hides the calendar; the gauge keeps its level and
    // picture.
    ScriptInterpreter::RestartFromBeginning(f);
    EXPECT_EQ(c.m_shown, 0u);
    EXPECT_STREQ(c.m_name, "");
    EXPECT_EQ(g.m_value, 2u);
    EXPECT_STREQ(g.m_name, "gauge");
}

// A script loads and shows the calendar, turns its page over without a fade, shows the
// gauge at a level the settings allow, raises it past them, and hides the calendar:
// read back from the back buffer on the test clock.
TEST_F(CalendarEngineTest, ScriptShowsTheCalendarAndTheGauge) {
    Start(
        "32:501 u8 1 z\"cal_green\"\n"
        "0:0 z\"一\"\n"
        "32:500 z\"cal_blue\"\n"
        "32:510 u8 2 z\"gauge\"\n"
        "0:0 z\"二\"\n"
        "32:510 u8 3 z\"-\"\n"
        "0:0 z\"三\"\n"
        "32:501 u8 0 z\"\"\n"
        "0:0 z\"四\"\n",
        System("CALENDER_STAT=20,30,0,0\r\nECSTACY_NAVI_STAT=700,20,0,0\r\n").c_str());
    Engine& e = *engine;
    e.m_vars.m_sys[12] = 1;
    e.m_vars.m_sys[13] = 1;
    constexpr std::uint32_t kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;
    // The frame that runs the script starts the fade at its own time.
    Frame();
    ASSERT_EQ(e.m_calendar.m_shown, 1u);
    EXPECT_EQ(Pixel(70, 60), 0u);
    Frame(250);
    EXPECT_TRUE(ColourNear(Pixel(70, 60), 0x008000, 6)) << std::hex << Pixel(70, 60);
    EXPECT_EQ(Pixel(10, 60), 0u) << "outside the picture";
    Frame(250);
    EXPECT_EQ(Pixel(70, 60), kGreen);
    ASSERT_TRUE(ReachPage("　一", 20));

    // The page turns over at once; the gauge fades in with the message window.
    ClickOn();
    ASSERT_TRUE(ReachPage("　二", 20));
    EXPECT_EQ(Pixel(70, 60), kBlue);
    Frames(13);
    EXPECT_EQ(Pixel(720, 30), kYellow);

    // Level 3 is past the settings (1 + 1): the gauge is not drawn.
    ClickOn();
    ASSERT_TRUE(ReachPage("　三", 20));
    EXPECT_EQ(Pixel(720, 30), 0u);
    EXPECT_EQ(e.m_gauge.m_value, 3u);

    // The calendar fades out and is gone.
    ClickOn();
    ASSERT_TRUE(ReachPage("　四", 20));
    ASSERT_EQ(e.m_calendar.m_place.m_hiding, 1u);
    Frames(13);
    EXPECT_EQ(e.m_calendar.m_shown, 0u);
    EXPECT_EQ(Pixel(70, 60), 0u);
}

}  // namespace
