// The mini-game on the headless window and the test clock: started by 80:100 from an
// assembled script, its "_mg_sys" section and pictures written into the game folder;
// the zoom table and pan, hits and level-ups, the countdown, the end and the result the
// script goes on with.
#include "screens/mini_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/shell/program.h"
#include "platform/messages.h"
#include "scenario/audio/sound_channel.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tests/scenario/script_run_fixture.h"
#include "tools/grp/grp_encoder.h"

namespace {

using testing_support::Sjis;
using testing_support::SolidPicture;

// One level worth 12 per hit at (100, 100)-(200, 200), level-ups at 10, 20 and 30, a
// 2 s limit, and a voice for every event.
const char* const kSection =
    "[game1]\r\n"
    "scale=1.0,2.0\r\n"
    "p_point_01=0,0,40,20,12\r\n"
    "p_point_02=0x28,0,40,20,5\r\n"
    "p_point_03=0,20,40,20,7\r\n"
    "p_effect_01=0,40,16,16\r\n"
    "move_width=20\r\n"
    "move_height=20\r\n"
    "move_add=1000\r\n"
    "p_chara_face=600,400,100,150,0,0,100,0\r\n"
    "p_forcus=0,60,32,32\r\n"
    "p_number=16,24,16,0\r\n"
    "p_time_count=680,20,720,20,712,20,160,0,2\r\n"
    "lv_up_01=10\r\n"
    "lv_up_02=20\r\n"
    "lv_up_03=30\r\n"
    "lv_up_voice_00=start\r\n"
    "lv_up_voice_01=up1\r\n"
    "lv_up_voice_02=up2\r\n"
    "lv_up_voice_03=up3\r\n"
    "end_voice_00=end0\r\n"
    "end_voice_01=end1\r\n"
    "end_voice_02=end2\r\n"
    "g_base_lv00=lv0\r\n"
    "g_base_lv01=lv1\r\n"
    "g_base_lv02=lv0\r\n"
    "g_base_lv03=lv1\r\n"
    "g_option=option\r\n"
    "g_chara_face=face\r\n"
    "g_number=number\r\n"
    "g_parts=parts\r\n"
    "HitArea_01_01=100,100,200,200,1,hit\r\n"
    "HitArea_02_01=100,100,200,200,1,hit\r\n"
    "HitArea_03_01=100,100,200,200,1,hit\r\n"
    "p_game_end=700,540,0,100,80,40,80,0\r\n";

class MiniGameTest : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        WritePicture("grp/lv0.grp", 800, 600, 0xFF4080C0u);
        WritePicture("grp/lv1.grp", 800, 600, 0xFFC08040u);
        Write("chr/option.tga", testing_support::TgaBytes(SolidPicture(200, 40, 0xFFFFFFFFu)));
        Write("chr/face.tga", testing_support::TgaBytes(SolidPicture(400, 150, 0xFFFFC0C0u)));
        Write("chr/number.tga", testing_support::TgaBytes(SolidPicture(176, 24, 0xFF000000u)));
        Write("chr/parts.tga", testing_support::TgaBytes(SolidPicture(256, 256, 0xFF00FF00u)));
        for (const char* v : {"start", "up1", "up2", "up3", "end0", "end1", "end2", "hit"})
            WriteTone(std::string("voice/") + v + ".wav", 0.3);
    }
    void WritePicture(const std::string& relative, std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
        std::vector<std::uint8_t> grp;
        std::string error;
        ASSERT_TRUE(grptool::EncodeGrp(SolidPicture(w, h, argb), grptool::EncodeOptions{}, &grp, &error))
            << error;
        Write(relative, std::string(grp.begin(), grp.end()));
    }
    // The script starts the game of the section, then shows the page "after".
    void StartGame(const std::string& section = kSection, const char* name = "game1") {
        if (!section.empty()) Write("script/_mg_sys.txt", section);
        Start(std::string("80:100 z\"") + name + "\"\n0:0 z\"あと\"\n",
              testing_support::kSpeakerSystem.c_str());
        // The script starts the game; its first step plays the start voice.
        Frames(2);
    }
    MiniGame& Game() { return *TheMiniGame(); }
    void MoveTo(int x, int y) {
        g_input.mouseX = x;
        g_input.mouseY = y;
    }
    // Frames until the game has ended, at most n.
    bool RunToEnd(int n = 400) {
        for (int i = 0; i < n && TheMiniGame(); ++i) {
            audio.AdvanceMs(40);
            Frame();
        }
        return TheMiniGame() == nullptr;
    }
    // A click on the hit area, then the fade-in of the new level.
    void HitAndFade() {
        MoveTo(150, 150);
        Click();
        Frames(26);
    }
    const char* VoiceName() { return engine->m_channels[SOUND_CH_VOICE].name; }
};

TEST_F(MiniGameTest, ZoomStepsBetweenTheScalesStopAtTheEndsAndClampThePan) {
    StartGame();
    ASSERT_NE(TheMiniGame(), nullptr);
    MiniGame& g = Game();
    const float steps[6] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(g.m_zoomTable[k], steps[k], 1e-5f) << k;
    // A turn towards the player at the first step changes nothing.
    const float scale = g.m_levelElement.m_scale[0];
    EXPECT_EQ(g.SetZoom(-1), 1u);
    EXPECT_EQ(g.m_zoomIndex, 0);
    EXPECT_EQ(g.m_levelElement.m_scale[0], scale);
    for (int k = 0; k < 8; ++k) g.SetZoom(+1);
    EXPECT_EQ(g.m_zoomIndex, 5);
    EXPECT_FLOAT_EQ(g.m_levelElement.m_scale[0], 2.0f);
    EXPECT_EQ(g.m_zoomedWidth, 1600);
    EXPECT_EQ(g.m_panMaxX, 400);
    EXPECT_EQ(g.m_panMaxY, 300);
    EXPECT_FLOAT_EQ(g.m_factorX, 0.5f);
    // Scrolling at the edges stops at the pan limits.
    g.UpdateMouse(799, 599);
    EXPECT_EQ(g.m_panX, 400);
    EXPECT_EQ(g.m_panY, 300);
    g.UpdateMouse(0, 0);
    EXPECT_EQ(g.m_panX, -400);
    EXPECT_EQ(g.m_panY, -300);
    // The mouse position reads through the pan: the top left of the zoomed picture.
    g.UpdateMouse(400, 300);
    EXPECT_EQ(g.m_pictureX, 200);
    EXPECT_EQ(g.m_pictureY, 150);
}

// What the game draws, read back from the back buffer: the level picture with its hit
// area painted black into it, the option picture that a right click hides, the cursor.
TEST_F(MiniGameTest, DrawsTheLevelPictureItsOptionAndTheCursor) {
    StartGame();
    MoveTo(600, 100);
    Frame();
    auto pixel = [&](int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    EXPECT_EQ(pixel(400, 300), 0x4080C0u);
    EXPECT_EQ(pixel(150, 150), 0x000000u);
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(600, 100), 0x00FF00u);
    g_input.buttons[MOUSE_RIGHT].event = BUTTON_EVENT_DOWN;
    Frame();
    g_input.buttons[MOUSE_RIGHT].event = BUTTON_EVENT_UP;
    Frame();
    EXPECT_EQ(pixel(10, 10), 0x4080C0u);
}

TEST_F(MiniGameTest, HitsCountInclusiveBoundsAndOverlappingAreasBoth) {
    StartGame();
    MiniGame& g = Game();
    ASSERT_EQ(g.m_hitAreaCount, 1);
    struct Case {
        std::int32_t x, y;
        bool hit;
    };
    const Case cases[] = {{100, 150, true}, {200, 150, true},  {150, 100, true}, {150, 200, true},
                          {99, 150, false}, {201, 150, false}, {150, 201, false}};
    for (const Case& c : cases) {
        g.m_score = 0;
        g.m_pictureX = c.x;
        g.m_pictureY = c.y;
        g.Click(INPUT_PRESSED);
        EXPECT_EQ(g.m_score, c.hit ? 12 : 0) << c.x << "," << c.y;
    }
    // Only a press of this frame clicks.
    g.m_score = 0;
    g.m_pictureX = g.m_pictureY = 150;
    EXPECT_EQ(g.Click(INPUT_HELD), 0u);
    EXPECT_EQ(g.m_score, 0);

    // Two overlapping areas worth 5 and 7, and one whose point number lies outside the
    // table: 12 points, two popups, and the last area's voice.
    g.m_hitAreas[0] = {0, 0, 300, 300, "hit", 1};
    g.m_hitAreas[1] = {150, 150, 160, 160, "end2", 2};
    g.m_hitAreas[2] = {0, 0, 800, 600, "", 40};
    g.m_hitAreaCount = 3;
    g.m_nextEffect = 0;
    g.m_mouseX = g.m_mouseY = 300;
    g.Click(INPUT_PRESSED);
    EXPECT_EQ(g.m_score, 12);
    EXPECT_EQ(g.m_nextEffect, 2);
    EXPECT_STREQ(g.m_pendingVoice, "end2");
    // A popup rises from 10 below its place, centred on the mouse.
    EXPECT_FLOAT_EQ(g.m_effects[0].m_current.m_position[0], 280.0f);
    EXPECT_FLOAT_EQ(g.m_effects[0].m_current.m_position[1], 300.0f);
    EXPECT_EQ(g.m_effects[1].m_current.m_rect[RECT_Y], 20);
}

TEST_F(MiniGameTest, TimeOutAtLevelOnePlaysItsEndVoiceAndResumesTheScript) {
    StartGame();
    ASSERT_EQ(engine->m_mode, MODE_MINIGAME);
    EXPECT_EQ(engine->m_window.m_cursorShown, 0u);
    EXPECT_STREQ(VoiceName(), "start");
    HitAndFade();
    ASSERT_NE(TheMiniGame(), nullptr);
    EXPECT_EQ(Game().m_level, 1);
    EXPECT_EQ(Game().m_score, 12);
    EXPECT_EQ(Game().m_state, MINIGAME_PLAY);
    EXPECT_STREQ(VoiceName(), "up1");
    // The level-1 picture went to the second slot, its hit area painted black.
    EXPECT_GT(engine->m_graphics.m_imageSlots[MINIGAME_FIRST_SLOT + 1].m_imageWidth, 0u);
    MoveTo(400, 300);
    for (int i = 0; i < 80 && Game().m_state != MINIGAME_FINISH; ++i) Frame();
    ASSERT_EQ(Game().m_state, MINIGAME_FINISH);
    EXPECT_STREQ(VoiceName(), "end1");
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(engine->m_vars.m_glo[0], 1);
    EXPECT_EQ(engine->m_mode, MODE_GAME);
    EXPECT_EQ(engine->m_window.m_cursorShown, 1u);
    EXPECT_EQ(engine->m_graphics.m_imageSlots[MINIGAME_FIRST_SLOT].m_texture, nullptr);
    EXPECT_TRUE(ReachPage("　あと", 10));
}

TEST_F(MiniGameTest, ReachingLevelThreeQueuesNoEndVoiceAndGivesThree) {
    std::string section = kSection;
    // Time enough for three level-ups.
    section.replace(section.find("160,0,2\r\n"), 9, "160,0,60\r\n");
    StartGame(section);
    HitAndFade();
    HitAndFade();
    EXPECT_EQ(Game().m_level, 2);
    EXPECT_EQ(Game().m_score, 24);
    MoveTo(150, 150);
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
    Frame();
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
    Frames(2);
    ASSERT_NE(TheMiniGame(), nullptr);
    EXPECT_EQ(Game().m_level, 3);
    EXPECT_EQ(Game().m_state, MINIGAME_FINISH);
    EXPECT_STREQ(VoiceName(), "up3");
    EXPECT_EQ(Game().m_voicePending, 0u);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(engine->m_vars.m_glo[0], 3);
    EXPECT_EQ(engine->m_mode, MODE_GAME);
    EXPECT_TRUE(ReachPage("　あと", 10));
}

TEST_F(MiniGameTest, TheCountdownStartsAtTheLimitAndAChangedDigitPops) {
    StartGame();
    MiniGame& g = Game();
    g.m_timeLimit = 90000;
    g.m_startTime = 1000;
    g.m_shownMinutes[0] = g.m_shownSeconds[0] = 0;
    EXPECT_EQ(g.UpdateTime(1000), 1u);
    EXPECT_STREQ(g.m_shownMinutes, "01");
    EXPECT_STREQ(g.m_shownSeconds, "30");
    for (const GraphicElement& d : g.m_digitElements) {
        EXPECT_FLOAT_EQ(d.m_scale[0], 1.5f);
        EXPECT_FLOAT_EQ(d.m_alpha, 0.0f);
    }
    // Digit d is cut from (d x step x, d x step y).
    EXPECT_EQ(g.m_digitElements[0].m_rect[RECT_X], 0);
    EXPECT_EQ(g.m_digitElements[1].m_rect[RECT_X], 16);
    EXPECT_EQ(g.m_digitElements[2].m_rect[RECT_X], 48);
    EXPECT_EQ(g.UpdateTime(1000), 0u);
    EXPECT_NEAR(g.m_digitElements[0].m_scale[0], 1.45f, 1e-5f);
    // Whole seconds are cut towards zero: a moment later the seconds change, the
    // minutes' digits go on shrinking back.
    EXPECT_EQ(g.UpdateTime(1001), 1u);
    EXPECT_STREQ(g.m_shownSeconds, "29");
    EXPECT_FLOAT_EQ(g.m_digitElements[2].m_scale[0], 1.5f);
    EXPECT_FLOAT_EQ(g.m_digitElements[3].m_scale[0], 1.5f);
    EXPECT_NEAR(g.m_digitElements[1].m_scale[0], 1.40f, 1e-5f);
    EXPECT_EQ(g.m_digitElements[3].m_rect[RECT_X], 9 * 16);
    // Ten seconds on only the tens digit of the seconds pops.
    g.UpdateTime(11001);
    EXPECT_STREQ(g.m_shownSeconds, "19");
    EXPECT_FLOAT_EQ(g.m_digitElements[2].m_scale[0], 1.5f);
    EXPECT_NEAR(g.m_digitElements[3].m_scale[0], 1.45f, 1e-5f);
    // Past the end the time holds at 00:00 and stops running.
    g.UpdateTime(93000);
    EXPECT_STREQ(g.m_shownMinutes, "00");
    EXPECT_STREQ(g.m_shownSeconds, "00");
    EXPECT_EQ(g.m_timeRunning, 0u);
}

TEST_F(MiniGameTest, TheEndButtonAndTheRightClickOption) {
    StartGame();
    EXPECT_EQ(Game().m_showOption, 1u);
    g_input.buttons[MOUSE_RIGHT].event = BUTTON_EVENT_DOWN;
    Frame();
    g_input.buttons[MOUSE_RIGHT].event = BUTTON_EVENT_UP;
    Frame();
    EXPECT_EQ(Game().m_showOption, 0u);
    // The press ends the game; the release that follows finishes it at once.
    MoveTo(720, 560);
    Click();
    EXPECT_EQ(TheMiniGame(), nullptr);
    EXPECT_STREQ(VoiceName(), "end0");
    EXPECT_EQ(engine->m_vars.m_glo[0], 0);
}

// The close button asks through the shell's own box while the game runs; a no plays on,
// and the paint handler only draws.
TEST_F(MiniGameTest, TheCloseButtonAsksAtOnceAndPaintingDoesNotStep) {
    StartGame();
    SetTheEngine(engine.get());
    boxes.Answer(IDNO);
    OnClose(plat::kNoWindow, 0, 0);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].caption, Sjis("確認"));
    EXPECT_EQ(engine->m_closeRequested, 0u);
    EXPECT_EQ(engine->m_running, 1u);
    const std::uint32_t shown = Game().m_shownSeconds[1];
    clock.Advance(5000);
    OnPaint(plat::kNoWindow, 0, 0);
    EXPECT_EQ(Game().m_shownSeconds[1], shown);
    EXPECT_EQ(engine->m_mode, MODE_MINIGAME);
    SetTheEngine(nullptr);
}

// A box that holds the game (the quit question, answered no 19 s later) does not take
// its time from the game: after the box the clock shows what it showed before, for
// Escape and for the close button alike.
TEST_F(MiniGameTest, AQuitBoxHoldsTheClock) {
    // Holds the test clock for its time while it is up, then answers.
    class SlowBox : public plat::MessageBoxHost {
    public:
        SlowBox(plat::ManualClock& clock, std::uint32_t ms, int answer)
            : m_clock(clock), m_ms(ms), m_answer(answer) {}
        int Show(plat::WindowHandle, const char*, const char*, std::uint32_t) override {
            ++shown;
            m_clock.Advance(m_ms);
            return m_answer;
        }
        int shown = 0;

    private:
        plat::ManualClock& m_clock;
        std::uint32_t m_ms;
        int m_answer;
    };
    std::string section = kSection;
    section.replace(section.find("160,0,2\r\n"), 9, "160,0,60\r\n");
    StartGame(section);
    SetTheEngine(engine.get());
    Frames(5);
    MiniGame& g = Game();
    EXPECT_STREQ(g.m_shownMinutes, "00");
    EXPECT_STREQ(g.m_shownSeconds, "59");
    SlowBox box(clock, 19000, IDNO);
    plat::SetMessageBoxes(&box);
    OnKeyDown(plat::kNoWindow, VK_ESCAPE, 0);
    Frames(2);
    EXPECT_STREQ(g.m_shownSeconds, "59") << "Escape";
    OnClose(plat::kNoWindow, 0, 0);
    Frames(2);
    EXPECT_STREQ(g.m_shownSeconds, "59") << "the close button";
    plat::SetMessageBoxes(&boxes);
    SetTheEngine(nullptr);
    EXPECT_EQ(box.shown, 2);
    EXPECT_EQ(engine->m_running, 1u);
    // The clock goes on from there: 39 s more leave 20.
    for (int i = 0; i < 39; ++i) Frame(1000);
    EXPECT_STREQ(g.m_shownSeconds, "20");
    EXPECT_EQ(g.m_state, MINIGAME_PLAY);
}

// Numbers at the ends of their ranges in "_mg_sys" saturate: the zoom steps stay
// finite, the sizes and pans taken of them stay within 32 bits, the score stops at the
// int range; the game zooms, scrolls, scores and draws on.
TEST_F(MiniGameTest, NumbersAtTheEndsOfTheirRangesSaturate) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> keys;
        bool positiveZoom;
        std::int32_t score;  // after two hits
    } cases[] = {
        {"a scale beyond the float range", {{"scale", "1e300,1e300"}}, true, 24},
        {"scales of both signs", {{"scale", "-1e300,1e300"}}, false, 24},
        {"a scale the sizes cannot hold", {{"scale", "1e30,2e30"}}, true, 24},
        {"steps and sizes at the int range's ends",
         {{"move_width", "-2147483648"},
          {"move_height", "2147483647"},
          {"move_add", "2147483647"},
          {"p_chara_face", "1e300,-1e300,4294967295,2147483648,0,0,2147483647,-2147483648"},
          {"p_number", "16,24,2147483647,-2147483648"},
          {"p_effect_01", "0,0,2147483648,4294967295"},
          {"p_point_01", "0,0,4294967295,2147483648,2147483647"}},
         true,
         2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string section = kSection;
        for (const auto& [key, value] : c.keys) {
            const std::size_t at = section.find(key + "=");
            ASSERT_NE(at, std::string::npos);
            const std::size_t end = section.find("\r\n", at);
            section.replace(at, end - at, key + "=" + value);
        }
        StartGame(section);
        ASSERT_NE(TheMiniGame(), nullptr);
        MiniGame& g = Game();
        for (float z : g.m_zoomTable) EXPECT_TRUE(std::isfinite(z)) << z;
        // Wheel turns both ways, the pointer at each edge, and two hits.
        for (int turn : {1, 1, -1, 1, 1, 1, 1, 1, -1}) {
            g_input.wheel = turn;
            g_input.wheelEvent = 1;
            MoveTo(turn > 0 ? 0 : 799, turn > 0 ? 599 : 0);
            Frame();
            g_input.wheel = 0;
            if (c.positiveZoom) {
                EXPECT_GT(g.m_zoomedWidth, 0);
                EXPECT_GT(g.m_zoomedHeight, 0);
            }
            EXPECT_EQ(g.m_panMinX, -g.m_panMaxX);
            EXPECT_EQ(g.m_panMinY, -g.m_panMaxY);
        }
        g.m_score = 0;
        for (int i = 0; i < 2; ++i) {
            g.m_pictureX = g.m_pictureY = 150;
            g.Click(INPUT_PRESSED);
        }
        EXPECT_EQ(g.m_score, c.score);
        Frames(30);
        EXPECT_EQ(engine->m_mode, TheMiniGame() ? MODE_MINIGAME : MODE_GAME);
        TearDown();
        SetUp();
    }
}

TEST_F(MiniGameTest, AGameThatCannotStartLetsTheScriptGoOnWithZero) {
    // No "_mg_sys" at all, a section that is not there, a name too long for the field.
    const struct {
        std::string section;
        const char* name;
    } cases[] = {{"", "game1"}, {kSection, "game2"}, {kSection, "game1_with_a_name_of_32_bytes_xx"}};
    for (const auto& c : cases) {
        StartGame(c.section, c.name);
        EXPECT_EQ(TheMiniGame(), nullptr) << c.name;
        EXPECT_EQ(engine->m_mode, MODE_GAME);
        EXPECT_EQ(engine->m_vars.m_glo[0], 0);
        EXPECT_TRUE(ReachPage("　あと", 5)) << c.name;
        TearDown();
        SetUp();
    }
}

TEST_F(MiniGameTest, AMissingLevelPictureGivesNoZoomFactor) {
    std::string section = kSection;
    section.replace(section.find("g_base_lv00=lv0"), 15, "g_base_lv00=nolv");
    StartGame(section);
    ASSERT_NE(TheMiniGame(), nullptr);
    MiniGame& g = Game();
    EXPECT_EQ(g.m_baseWidth, 0);
    for (int k = 0; k < 6; ++k) g.SetZoom(+1);
    EXPECT_TRUE(std::isfinite(g.m_factorX));
    EXPECT_TRUE(std::isfinite(g.m_factorY));
    MoveTo(150, 150);
    Click();
    EXPECT_EQ(engine->m_mode, MODE_MINIGAME);
}

}  // namespace
