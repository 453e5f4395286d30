// Waits on the test clock: each kind's end condition with the frame time, the sound
// buffers and the music's elapsed time, what its end does (resume, or auto mode's quiet
// end), auto mode's hold for a transition and a voice, and who may cancel a wait.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "scenario/effects/wait_controller.h"
#include "scenario/scene/game_screen.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

// Drives the engine's wait functions by hand: the Engine is built without Init, so no script runs
// and no frame passes by itself, and each test supplies the frame time and the click. The sound
// system and the music channel are started because the voice, effect and music waits depend on
// them.
class WaitTest : public testing_support::GameFolderFixture {
protected:
    // Both tones last 0.5 s, and the voice tests rely on that length: the tone still sounds after
    // 30 ms and is over once another 1000 ms have passed.
    void SetUp() override {
        GameFolderFixture::SetUp();
        WriteTone("voice/AK0001.wav", 0.5);
        WriteTone("mus/bgm01.wav", 0.5);
        engine = std::make_unique<Engine>();
        ASSERT_EQ(engine->m_sound.Init(plat::kNoWindow, 0), 1);
        engine->InitBgmChannel(0);
        engine->m_script.m_resume = 0;
    }
    // Undoes SetUp in reverse order: the sound system is released while its Engine still exists,
    // and the base fixture goes last.
    void TearDown() override {
        engine->m_sound.Release();
        engine.reset();
        GameFolderFixture::TearDown();
    }
    // A tone on buffer 0 that the null device has started to play.
    void PlayVoice() {
        // Find leaves its result in the locator's m_result fields, which LoadChannel reads below,
        // so it has to succeed first.
        ASSERT_TRUE(engine->m_locator.Find("AK0001", RES_VOICE, 1));
        const FileLocator& l = engine->m_locator;
        ASSERT_EQ(
            engine->m_sound.LoadChannel(0, l.m_resultPath, l.m_resultOffset, l.m_resultSize, l.m_resultSlot),
            1);
        ASSERT_EQ(engine->m_sound.PlayChannel(0, 0), 1);
        // Plays 30 ms of the 500 ms tone; the idle check then proves that the voice really sounds
        // before a test builds on it.
        audio.AdvanceMs(30);
        ASSERT_EQ(engine->m_sound.IsChannelIdle(0), 0);
    }
    void StartAt(std::uint32_t now, std::uint32_t kind, std::uint32_t parameter) {
        // StartWait takes no time argument: a timed wait gets its start from m_frameTime, so this
        // must be set before the call.
        engine->m_frameTime = now;
        // Sub-mode, page word and resume flag go back to known values, so that a case sees what
        // its own wait changed and not what the case before it left.
        engine->m_uiSubMode = UI_SUBMODE_MESSAGE;
        engine->m_pageWord = 1;
        engine->m_script.m_resume = 0;
        ASSERT_EQ(engine->StartWait(kind, parameter), 1u);
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(WaitTest, EachKindEndsOnItsConditionAndResumesOrNot) {
    struct Step {
        std::uint32_t now;
        std::uint32_t advance;
        std::uint32_t result;  // of UpdateWait: 1 goes on
    };
    // The time conditions work on elapsed time, so they survive the clock's wrap: from 0xFFFFFF00,
    // the time 0x50 is 0x150 ms later and still short of 0x200, while 0x100 is exactly 0x200 ms
    // later and ends the wait.
    struct Case {
        const char* what;
        std::uint32_t kind;
        std::uint32_t start;
        std::uint32_t parameter;
        bool voice;
        std::vector<Step> steps;
        // Expected m_resume once UpdateWait has returned 0. It is 0 just for the auto delay, whose
        // end leaves resuming to the message page.
        std::uint32_t resumes;  // after the last step
    } cases[] = {
        {"time or advance: time", 1, 1000, 2000, false, {{2999, 0, 1}, {3000, 0, 0}}, 1},
        {"time or advance: click", 1, 1000, 2000, false, {{1010, 1, 0}}, 1},
        {"time only ignores clicks", 2, 1000, 2000, false, {{1010, 1, 1}, {2999, 1, 1}, {3000, 0, 0}}, 1},
        {"time across the 32-bit wrap", 2, 0xFFFFFF00u, 0x200, false, {{0x50, 0, 1}, {0x100, 0, 0}}, 1},
        {"auto delay ends quietly", 4, 1000, 500, false, {{1499, 0, 1}, {1500, 0, 0}}, 0},
        {"auto delay ends at a click", 4, 1000, 3000, false, {{1001, 1, 0}}, 0},
        {"absent voice buffer is idle", 6, 1000, 0, false, {{1000, 0, 0}}, 1},
        {"absent effect buffers are idle", 9, 1000, 0, false, {{1000, 0, 0}}, 1},
        {"a sounding voice holds", 6, 1000, 0, true, {{5000, 0, 1}, {5001, 1, 0}}, 1},
        {"an effect buffer is not the voice", 7, 1000, 0, true, {{1000, 0, 0}}, 1},
        {"advance only", 12, 1000, 0, false, {{90000, 0, 1}, {90001, 1, 0}}, 1},
        {"no movie playing", 10, 1000, 0, false, {{1000, 0, 0}}, 1},
        {"no movie playing, no click needed", 11, 1000, 0, false, {{1000, 0, 0}}, 1},
        {"flash over", 13, 1000, 0, false, {{1000, 0, 0}}, 1},
        {"shake over", 14, 1000, 0, false, {{1000, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tone moves with the audio clock, not with the step times, so it still sounds at
        // frame time 5000 and it takes the click at 5001 to end kind 6. Kind 7 ends at once
        // although the same tone plays on buffer 0.
        if (c.voice) PlayVoice();
        StartAt(c.start, c.kind, c.parameter);
        // An auto delay runs underneath the message page, so it must leave the sub-mode and the
        // page word alone; the other kinds take both over.
        const bool auto4 = c.kind == WAIT_AUTO_DELAY;
        EXPECT_EQ(engine->m_uiSubMode, auto4 ? UI_SUBMODE_MESSAGE : UI_SUBMODE_WAIT);
        EXPECT_EQ(engine->m_pageWord, auto4 ? 1 : WAIT_PAGE_WORD);
        // Kinds 1, 2 and 4 keep a start time and a length. The other kinds in this table store 0
        // for both, even though they start at frame time 1000.
        const bool timed = c.kind == 1 || c.kind == 2 || c.kind == 4;
        EXPECT_EQ(engine->m_wait.m_startTime, timed ? c.start : 0u);
        EXPECT_EQ(engine->m_wait.m_parameter, timed ? c.parameter : 0u);
        for (const Step& s : c.steps) {
            EXPECT_EQ(engine->UpdateWait(s.now, s.advance), s.result) << s.now;
            EXPECT_EQ(engine->m_script.m_resume, s.result ? 0u : c.resumes) << s.now;
        }
        EXPECT_EQ(engine->m_wait.m_kind, WAIT_NONE);
        EXPECT_EQ(engine->m_uiSubMode, auto4 ? UI_SUBMODE_MESSAGE : UI_SUBMODE_WAIT) << "kept after the end";
        EXPECT_EQ(engine->UpdateWait(c.start, 1), 0u) << "no wait runs";
        // Frees the voice buffer, so that a tone started for this case cannot hold a later one.
        engine->m_sound.ReleaseChannel(0);
    }
}

TEST_F(WaitTest, MusicPositionWaitsForTheElapsedTimeAndEndsWithoutMusic) {
    // The tests write the stream's elapsed time directly instead of playing that much music.
    std::atomic<std::uint32_t>& elapsed = engine->m_sound.m_stream.m_elapsed;
    // No music: the elapsed time would stay 0 for ever.
    StartAt(1000, WAIT_MUSIC, 5000);
    // The wait starts normally even without music, with its parameter stored; it is the first
    // UpdateWait that notices and ends it.
    EXPECT_EQ(engine->m_wait.m_parameter, 5000u);
    EXPECT_EQ(engine->UpdateWait(1000, 0), 0u);
    EXPECT_EQ(engine->m_script.m_resume, 1u);

    ASSERT_EQ(engine->PlayBgm("bgm01", 0, 100), 1u);
    StartAt(1000, WAIT_MUSIC, 5000);
    elapsed = 4900;
    EXPECT_EQ(engine->UpdateWait(90000, 1), 1u) << "neither the clock nor a click ends it";
    // Reaching the position is enough: 4900 holds, and exactly 5000 ends the wait.
    elapsed = 5000;
    EXPECT_EQ(engine->UpdateWait(90000, 0), 0u);
    EXPECT_EQ(engine->m_script.m_resume, 1u);

    // Music stopped while the wait runs.
    StartAt(1000, WAIT_MUSIC, 5000);
    // The counter still stands at 5000 from the part above, which would end this wait before the
    // music is stopped.
    elapsed = 100;
    EXPECT_EQ(engine->UpdateWait(1000, 0), 1u);
    engine->StopBgm();
    EXPECT_EQ(engine->UpdateWait(1040, 0), 0u);
    EXPECT_EQ(engine->m_script.m_resume, 1u);
}

TEST_F(WaitTest, AutoWaitHoldsForTheVoiceThenCountsItsDelay) {
    // The message page asks with the frame time.
    auto ask = [&](std::uint32_t now, std::uint32_t advance) {
        engine->m_frameTime = now;
        return engine->StartAutoWait(now, advance);
    };
    engine->m_textBox.m_autoSpeed = 0;
    // With this variable nonzero a sounding voice holds auto mode; the last part of the test sets
    // it to 0 and the voice no longer counts.
    engine->m_vars.m_sys[33] = 1;
    engine->m_uiSubMode = UI_SUBMODE_MESSAGE;
    PlayVoice();
    // The first ask starts the hold; the sub-mode stays with the message page.
    EXPECT_EQ(ask(1000, 0), 0u);
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_AUTO_HOLD);
    // Speed 0 means 3000 ms. The hold already carries that delay, but does not count it yet.
    EXPECT_EQ(engine->m_wait.m_parameter, 3000u);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(ask(6000, 1), 0u) << "a click does not pass the voice";
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_AUTO_HOLD);
    // The voice has ended by 7000: the delay counts from then.
    audio.AdvanceMs(1000);
    ASSERT_EQ(engine->m_sound.IsChannelIdle(0), 1);
    EXPECT_EQ(ask(7000, 0), 0u);
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_AUTO_DELAY);
    // Counting starts when the voice is found idle, not at the first ask: 7000 + 3000 = 10000, so
    // 9999 still waits.
    EXPECT_EQ(engine->m_wait.m_startTime, 7000u);
    EXPECT_EQ(ask(9999, 0), 0u);
    EXPECT_EQ(ask(10000, 0), 1u);
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_NONE);
    EXPECT_EQ(engine->m_script.m_resume, 0u) << "the page resumes the script itself";
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);

    // Without the voice rule a sounding voice does not hold; speed 9 has no delay, and
    // a click ends the delay.
    engine->m_vars.m_sys[33] = 0;
    engine->m_textBox.m_autoSpeed = 9;
    PlayVoice();
    // Even a delay of 0 takes two asks: the first starts the wait and returns 0, the second ends
    // it at the same frame time.
    EXPECT_EQ(ask(100, 0), 0u);
    EXPECT_EQ(ask(100, 0), 1u);
    engine->m_textBox.m_autoSpeed = 0;
    EXPECT_EQ(ask(200, 0), 0u);
    // The delay begun at 200 would last until 3200; the click ends it after 40 ms.
    EXPECT_EQ(ask(240, 1), 1u);
}

TEST_F(WaitTest, CancellingTouchesOnlyAutoWaits) {
    engine->m_textBox.m_autoMode = 1;
    StartAt(1000, WAIT_TIME_OR_ADVANCE, 2000);
    // The argument says whether auto mode is switched off along with the wait. The return value is
    // 1 even when, as here, nothing is cancelled.
    EXPECT_EQ(engine->CancelAutoWait(1), 1u);
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_TIME_OR_ADVANCE);
    EXPECT_EQ(engine->m_textBox.m_autoMode, 1u) << "a script's wait keeps auto mode";
    // A new wait replaces the running one.
    StartAt(1000, WAIT_ADVANCE, 0);
    EXPECT_EQ(engine->m_wait.m_kind, WAIT_ADVANCE);

    // WAIT_NONE belongs in this list: with no wait running, an argument of 1 must still switch
    // auto mode off.
    for (std::uint32_t kind : {WAIT_AUTO_HOLD, WAIT_AUTO_DELAY, WAIT_NONE}) {
        engine->m_wait.Start(kind, 5, 5);
        engine->m_textBox.m_autoMode = 1;
        EXPECT_EQ(engine->CancelAutoWait(0), 1u);
        EXPECT_EQ(engine->m_wait.m_kind, WAIT_NONE);
        EXPECT_EQ(engine->m_textBox.m_autoMode, 1u);
        // The cancel above has cleared the kind, so it is started again for the second argument.
        engine->m_wait.Start(kind, 5, 5);
        EXPECT_EQ(engine->CancelAutoWait(1), 1u);
        EXPECT_EQ(engine->m_textBox.m_autoMode, 0u) << kind;
    }
}

TEST_F(WaitTest, MovieWaitsFollowTheLayerMovie) {
    // The playing flag of movie slot 0 is set by hand, so no movie file is needed.
    std::uint32_t& playing = engine->m_graphics.m_movieSlots[0].m_graph.m_playing;
    playing = 1;
    StartAt(1000, WAIT_MOVIE, 0);
    EXPECT_EQ(engine->UpdateWait(90000, 1), 1u) << "a click does not pass it";
    playing = 0;
    EXPECT_EQ(engine->UpdateWait(90040, 0), 0u);
    EXPECT_EQ(engine->m_script.m_resume, 1u);
    playing = 1;
    StartAt(1000, WAIT_MOVIE_OR_ADVANCE, 0);
    EXPECT_EQ(engine->UpdateWait(90000, 0), 1u);
    EXPECT_EQ(engine->UpdateWait(90040, 1), 0u);
    EXPECT_EQ(engine->m_script.m_resume, 1u);
    // The second wait ended by the click with the flag still set; it is cleared so that the
    // teardown finds no movie marked as playing.
    playing = 0;
}

TEST(AutoDelayTest, SpeedsGiveTheirDelays) {
    const std::uint32_t delays[] = {3000, 2500, 2000, 1750, 1500, 1250, 1000, 750, 500, 0};
    for (int s = 0; s < 10; ++s) EXPECT_EQ(AutoDelay(s), delays[s]) << s;
    // Speeds outside 0 to 9 take the delay of the nearest end.
    EXPECT_EQ(AutoDelay(-1), 3000u);
    EXPECT_EQ(AutoDelay(12), 0u);
}

}  // namespace
