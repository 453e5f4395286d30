// Waits end to end: the Engine runs an assembled start script headless on the test
// clock; timed waits hold it, a click passes the one that allows it, the script's forced
// auto mode and the player's auto mode turn the pages after the auto delay, and a wait
// for a click gets one.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "scenario/effects/wait_controller.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/game_screen.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using testing_support::Sjis;

class EngineWaitTest : public testing_support::ScriptRunFixture {
protected:
    void Start(const std::string& source) {
        ScriptRunFixture::Start(source, (std::string("[GAMESYSTEM]\r\n"
                                                     "[SYSTEM]\r\n"
                                                     "SYS_DEF_TEXTSPEED=9\r\n"
                                                     "SYS_DEF_AUTOSPEED=8\r\n") +
                                         testing_support::kMessageWindowSection + "[END]\r\n")
                                            .c_str());
    }
    // Frames of 40 ms until the page shows text; the ms that took, or -1.
    int MsUntilPage(const char* utf8, int limitMs = 10000) {
        const std::string want = Sjis(utf8);
        for (int ms = 0; ms <= limitMs; ms += 40) {
            if (PageText() == want) return ms;
            Frame();
        }
        return -1;
    }
};

TEST_F(EngineWaitTest, WaitsHoldTheScriptAndAutoModesTurnThePages) {
    Start(
        "0:0 z\"一\"\n"
        "80:40 u32 2000\n"
        "0:0 z\"二\"\n"
        "80:40 u32 2000\n"
        "0:0 z\"三\"\n"
        "80:41 u32 1000\n"
        "0:0 z\"四\"\n"
        "64:41 u8 1\n"
        "0:0 z\"五\"\n"
        "0:0 z\"六\"\n"
        "64:41 u8 0\n"
        "80:55\n"
        "0:0 z\"七\"\n"
        "0:0 z\"八\"\n"
        "0:0 z\"九\"\n");
    Frame();
    ASSERT_EQ(PageText(), Sjis("　一"));
    ClickOn();
    // The click goes on into the wait.
    Frame();
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_WAIT);
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_TIME_OR_ADVANCE);
    const int waited = MsUntilPage("　二");
    EXPECT_GE(waited, 1900);
    EXPECT_LE(waited, 2120);

    // A click passes the time-or-advance wait, not the time-only one.
    ClickOn();
    Frames(3);
    ASSERT_EQ(engine->m_wait.m_kind, WAIT_TIME_OR_ADVANCE);
    Click();
    EXPECT_GE(MsUntilPage("　三", 200), 0);
    ClickOn();
    Frames(3);
    ASSERT_EQ(engine->m_wait.m_kind, WAIT_TIME);
    const std::uint32_t started = engine->m_wait.m_startTime;
    Click();
    EXPECT_EQ(PageText(), Sjis("　三"));
    ASSERT_GE(MsUntilPage("　四"), 0);
    // The wait ends in the frame that reaches 1000 ms; the page shows in the next.
    EXPECT_EQ(engine->m_frameTime - started, 1040u);

    // Forced auto: clicks are ignored, and each page goes after the delay of auto speed 8.
    ClickOn();
    Frame();
    ASSERT_EQ(PageText(), Sjis("　五"));
    EXPECT_EQ(engine->m_textBox.m_forcedAuto, 1u);
    Click();
    EXPECT_EQ(PageText(), Sjis("　五"));
    const int autoMs = MsUntilPage("　六");
    EXPECT_GE(autoMs, 400);
    EXPECT_LE(autoMs, 640);

    // The forced auto ends, and the script waits for a click however long it takes.
    EXPECT_GE(MsUntilPage("　六", 0), 0);
    Frames(40);
    EXPECT_EQ(engine->m_textBox.m_forcedAuto, 0u);
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_ADVANCE);
    EXPECT_EQ(PageText(), Sjis("　六"));
    Click();
    EXPECT_GE(MsUntilPage("　七", 200), 0);

    // The player's auto mode turns pages too, and ends by the AUTO toggle.
    MessageWindow::ToggleAutoMode(*engine);
    EXPECT_GE(MsUntilPage("　八", 1000), 0);
    MessageWindow::ToggleAutoMode(*engine);
    EXPECT_EQ(engine->m_textBox.m_autoMode, 0u);
    Frames(60);
    EXPECT_EQ(PageText(), Sjis("　八"));
}

}  // namespace
