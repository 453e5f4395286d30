#include "scenario/effects/screen_transition.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "scenario/scene/game_screen.h"
#include "tests/scenario/effects/small_screen_fixture.h"
#include "tools/grp/grp_encoder.h"

namespace {

using testing_support::kSmallHeight;
using testing_support::kSmallWidth;
using testing_support::SmallScreenFixture;

constexpr std::uint32_t kOld = 0xFF0000;   // the picture before the change
constexpr std::uint32_t kNew = 0x0000FF;   // the one after it
constexpr std::uint32_t kHalf = 0x800080;  // the two mixed half and half
constexpr std::uint32_t kNone = 0x000000;  // neither drawn there

struct Probe {
    std::uint32_t ms;
    int x, y;
    std::uint32_t colour;
};

struct Row {
    std::uint32_t effect;
    std::vector<Probe> probes;  // in time order
};

// On an 80 x 60 screen: 5 vertical strips of 16 px, 4 horizontal strips 15 px apart, one
// row of two 40 px tiles.
const std::vector<Row> kRows = {
    {1, {{0, 40, 30, kOld}, {250, 40, 30, kHalf}}},
    {2, {{1000, 40, 30, kHalf}}},
    {3, {{2500, 40, 30, kHalf}}},
    {4,
     {{0, 8, 30, kOld}, {200, 2, 30, kNew}, {200, 12, 30, kOld}, {200, 66, 30, kNew}, {200, 70, 30, kOld}}},
    {5,
     {{0, 76, 30, kOld}, {200, 76, 30, kNew}, {200, 68, 30, kOld}, {200, 14, 30, kNew}, {200, 8, 30, kOld}}},
    {6, {{200, 40, 2, kNew}, {200, 40, 12, kOld}, {200, 40, 47, kNew}, {200, 40, 52, kOld}}},
    {7, {{200, 40, 56, kNew}, {200, 40, 48, kOld}}},
    {8, {{400, 2, 30, kNew}, {400, 12, 30, kOld}, {400, 66, 30, kNew}, {400, 76, 30, kOld}}},
    {9, {{400, 76, 30, kNew}, {400, 68, 30, kOld}, {400, 12, 30, kNew}, {400, 4, 30, kOld}}},
    {10, {{400, 40, 2, kNew}, {400, 40, 12, kOld}}},
    {11, {{400, 40, 56, kNew}, {400, 40, 48, kOld}}},
    {12, {{0, 60, 30, kOld}, {500, 20, 30, kOld}, {500, 60, 30, kNew}}},
    {13, {{0, 20, 30, kOld}, {500, 20, 30, kNew}, {500, 60, 30, kOld}}},
    {14, {{500, 40, 10, kOld}, {500, 40, 50, kNew}}},
    {15, {{500, 40, 10, kNew}, {500, 40, 50, kOld}}},
    {16, {{0, 40, 30, kOld}, {500, 10, 30, kOld}, {500, 40, 30, kNew}, {500, 70, 30, kOld}}},
    {17, {{0, 10, 30, kOld}, {500, 10, 30, kNew}, {500, 40, 30, kOld}, {500, 70, 30, kNew}}},
    {18, {{500, 40, 5, kOld}, {500, 40, 30, kNew}, {500, 40, 55, kOld}}},
    {19, {{500, 40, 5, kNew}, {500, 40, 30, kOld}, {500, 40, 55, kNew}}},
    {20,
     {{500, 10, 10, kNew},
      {500, 30, 30, kOld},
      {500, 45, 5, kNew},
      {500, 60, 30, kOld},
      {500, 40, 50, kOld}}},
    {21, {{500, 70, 10, kNew}, {500, 50, 30, kOld}, {500, 35, 5, kNew}, {500, 20, 30, kOld}}},
    {22, {{500, 70, 50, kNew}, {500, 50, 30, kOld}, {500, 40, 10, kOld}}},
    {23, {{500, 10, 50, kNew}, {500, 30, 30, kOld}}},
    {24, {{0, 20, 30, kOld}, {500, 20, 30, kNew}, {500, 60, 30, kOld}}},
    {25, {{500, 60, 30, kNew}, {500, 20, 30, kOld}}},
    {26, {{500, 40, 10, kNew}, {500, 40, 50, kOld}}},
    {27, {{500, 40, 50, kNew}, {500, 40, 10, kOld}}},
    {28, {{0, 60, 30, kOld}, {500, 20, 30, kOld}, {500, 60, 30, kNew}}},
    {29, {{500, 60, 30, kOld}, {500, 20, 30, kNew}}},
    {30, {{500, 40, 10, kOld}, {500, 40, 50, kNew}}},
    {31, {{500, 40, 50, kOld}, {500, 40, 10, kNew}}},
    {32, {{400, 40, 30, kOld}, {900, 40, 30, kNew}}},
    {33, {{500, 40, 30, kOld}, {1100, 40, 30, kOld}, {1350, 40, 30, kHalf}}},
    {34, {{0, 40, 30, kOld}, {500, 40, 30, kNone}, {1500, 40, 30, kNone}}},
    {35, {{250, 40, 30, kHalf}}},
    {36, {{250, 40, 30, kHalf}}},
    {37, {{250, 40, 30, kHalf}, {250, 2, 2, kOld}}},
    {38, {{250, 40, 30, kHalf}, {250, 2, 2, kNew}}},
    {39, {{500, 10, 30, kOld}, {500, 40, 30, kNew}, {500, 70, 30, kOld}}},
    {40, {{0, 70, 30, kOld}, {500, 10, 30, kNew}, {500, 40, 30, kOld}, {500, 70, 30, kNew}}},
    {41, {{500, 40, 5, kOld}, {500, 40, 30, kNew}, {500, 40, 55, kOld}}},
    {42, {{500, 40, 5, kNew}, {500, 40, 30, kOld}, {500, 40, 55, kNew}}},
    {43, {{25, 2, 30, kNew}, {25, 12, 30, kOld}}},
    {44, {{25, 76, 30, kNew}, {25, 68, 30, kOld}}},
    {45, {{150, 20, 30, kNew}, {150, 60, 30, kOld}}},
    {46, {{150, 60, 30, kNew}, {150, 20, 30, kOld}}},
    // Left half level 0, right half level 255; speed 2: level 255 starts at 510 ms.
    {TRANSITION_MASK_EFFECT,
     {{0, 10, 30, kOld}, {500, 10, 30, kNew}, {500, 70, 30, kOld}, {990, 70, 30, kNew}}},
};

class ScreenTransitionTest : public SmallScreenFixture {
protected:
    void SetUp() override {
        SmallScreenFixture::SetUp();
        grptool::Picture p;
        p.width = kSmallWidth;
        p.height = kSmallHeight;
        for (int y = 0; y < kSmallHeight; ++y)
            for (int x = 0; x < kSmallWidth; ++x)
                p.pixels.push_back(x < kSmallWidth / 2 ? 0xFF000000u : 0xFFFF0000u);
        std::vector<std::uint8_t> mask;
        std::string error;
        ASSERT_TRUE(grptool::EncodeMask(p, &mask, &error)) << error;
        Write("mask/halves.grp", std::string(mask.begin(), mask.end()));
        StartSmall();
    }
    // Begins the effect with the old picture in the other target and the new one in the
    // current, and sets it up as the frame after the script's run does.
    void BeginEffect(std::uint32_t effect) {
        Engine& e = *engine;
        clock.SetMs(start);
        ASSERT_EQ(e.m_transition.Begin(effect, 0, 1), 1u);
        const int cur = static_cast<int>(e.m_transition.m_captureIndex);
        FillTarget(1 - cur, kOld);
        FillTarget(cur, kNew);
        EXPECT_EQ(e.TickTransition(), 1u);
        EXPECT_EQ(e.m_frameTime, start);
        EXPECT_EQ(e.m_transition.m_running, 1u);
    }
    // The frame at ms after the start: update, then draw.
    void At(std::uint32_t ms) {
        clock.SetMs(start + ms);
        engine->m_transition.Update(start + ms, 0);
        engine->m_graphics.m_device.BeginScene(1);
        engine->DrawTransition();
    }
    std::uint32_t start = 10000;
};

// Every effect at its start, in its middle and at its end.
TEST_F(ScreenTransitionTest, EachEffectStartMiddleEnd) {
    Engine& e = *engine;
    for (const Row& r : kRows) {
        SCOPED_TRACE("effect " + std::to_string(r.effect));
        start += 100000;
        if (r.effect == TRANSITION_MASK_EFFECT) {
            e.m_transition.m_mask.SetSpeed(2);
            ASSERT_EQ(e.LoadTransitionMask("halves"), 1u);
        }
        BeginEffect(r.effect);
        for (const Probe& p : r.probes) {
            SCOPED_TRACE(std::to_string(p.ms) + " ms at " + std::to_string(p.x) + "," + std::to_string(p.y));
            At(p.ms);
            const std::uint32_t got = BackPixel(p.x, p.y);
            EXPECT_TRUE(Near(got, p.colour, 12)) << std::hex << got;
            e.m_graphics.m_device.EndScene(0);
        }
        for (std::uint32_t ms = 0; ms <= 12000 && e.m_transition.m_running; ms += 3000) {
            At(r.probes.back().ms + ms);
            e.m_graphics.m_device.EndScene(0);
        }
        EXPECT_EQ(e.m_transition.m_running, 0u);
        EXPECT_EQ(e.m_transition.m_requested, 0u);
        EXPECT_EQ(e.m_transition.m_drawKind, TRANSITION_DRAW_NONE);
        At(20000);
        for (int x : {1, 40, 78}) EXPECT_EQ(BackPixel(x, 30), kNew) << x;
        e.m_graphics.m_device.EndScene(0);
    }
}

// Nothing to show (0, unknown numbers, a mask wipe without a mask) ends at the next
// update; so does any effect when the player advances.
TEST_F(ScreenTransitionTest, EndsAtOnce) {
    Engine& e = *engine;
    ScreenTransition& t = e.m_transition;
    for (std::uint32_t effect : {0u, 47u, 0xFFFEu, 0x10000u, 0xFFFFFFFFu, TRANSITION_MASK_EFFECT}) {
        SCOPED_TRACE(effect);
        BeginEffect(effect);
        EXPECT_EQ(t.Update(start, 0), 1u);
        EXPECT_EQ(t.m_running, 0u);
        EXPECT_EQ(t.Update(start, 0), 0u);
    }
    BeginEffect(3);
    EXPECT_EQ(t.m_drawKind, 0);
    EXPECT_EQ(t.Update(start + 10, 1), 1u);
    EXPECT_EQ(t.m_running, 0u);
}

// The pieces never pass the 600 objects, however large the screen; a small screen gets
// only the strips and tiles that fit whole.
TEST_F(ScreenTransitionTest, PieceCounts) {
    ScreenTransition& t = engine->m_transition;
    struct Row {
        std::int32_t w, h;
        std::uint32_t effect;
        std::int32_t pieces;
    } rows[] = {{800, 600, 4, 50},   {800, 600, 9, 50},   {800, 600, 6, 40},     {800, 600, 11, 40},
                {800, 600, 20, 300}, {800, 600, 23, 300}, {1920, 1080, 22, 600}, {20000, 20, 4, 600},
                {20, 20000, 7, 600}, {15, 14, 4, 0},      {15, 14, 20, 0},       {80, 60, 16, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h) + " effect " + std::to_string(r.effect));
        t.SetScreenSize(r.w, r.h);
        t.Reset();
        ASSERT_EQ(t.Begin(r.effect, 0, 1), 1u);
        t.Setup(1000);
        EXPECT_EQ(t.m_pieceCount, r.pieces);
        t.Update(1000, 1);
    }
}

// Begin flips the target once, refuses while one runs; StartTransition then leaves the
// sub-mode alone. Transitions off turn every effect into the change at once.
TEST_F(ScreenTransitionTest, StartTransition) {
    Engine& e = *engine;
    ScreenTransition& t = e.m_transition;
    e.m_vars.m_sys[10] = 1;
    e.m_uiSubMode = UI_SUBMODE_MESSAGE;
    const std::uint32_t first = t.m_captureIndex;
    EXPECT_EQ(e.StartTransition(1, 0), 0u);
    EXPECT_EQ(t.m_captureIndex, 1 - first);
    EXPECT_EQ(e.m_uiSubMode, 0);
    EXPECT_EQ(e.m_pages[0].m_state, 0x100);
    EXPECT_TRUE(t.InProgress());
    e.m_uiSubMode = UI_SUBMODE_MESSAGE;
    EXPECT_EQ(e.StartTransition(24, 0), 0u);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(t.m_effect, 1u);
    e.TickTransition();
    EXPECT_EQ(e.StartTransition(24, 0), 0u);
    EXPECT_EQ(t.m_captureIndex, 1 - first);
    t.Update(e.m_frameTime, 1);
    e.m_vars.m_sys[10] = 0;
    EXPECT_EQ(e.StartTransition(24, 0), 0u);
    EXPECT_EQ(t.m_captureIndex, first);
    EXPECT_EQ(e.m_uiSubMode, 0);
    EXPECT_EQ(t.m_effect, 0u);
    e.TickTransition();
    EXPECT_EQ(t.Update(e.m_frameTime, 0), 1u);
    EXPECT_FALSE(t.InProgress());
}

// Two screens of pixels that only the mosaics read: not held before the first one.
TEST_F(ScreenTransitionTest, TheCapturesAreMadeByTheFirstMosaic) {
    ScreenTransition& t = engine->m_transition;
    EXPECT_EQ(t.m_captureA, nullptr);
    BeginEffect(1);
    At(600);
    engine->m_graphics.m_device.EndScene(0);
    EXPECT_EQ(t.m_captureA, nullptr);
    EXPECT_EQ(t.m_captureB, nullptr);
    start += 100000;
    BeginEffect(32);
    ASSERT_NE(t.m_captureA, nullptr);
    ASSERT_NE(t.m_captureB, nullptr);
    EXPECT_EQ(t.m_captureWidth, kSmallWidth);
    EXPECT_EQ(t.m_captureHeight, kSmallHeight);
}

// Blocks of the centre pixel; what does not fill a whole block stays.
TEST_F(ScreenTransitionTest, Pixelate) {
    ScreenTransition& t = engine->m_transition;
    t.SetScreenSize(5, 3);
    t.MakeCapture();
    for (int k = 0; k < 15; ++k) t.m_captureA[k * 4] = static_cast<std::uint8_t>(k);
    t.Pixelate(2);
    const std::uint8_t want[15] = {6, 6, 8, 8, 4, 6, 6, 8, 8, 9, 10, 11, 12, 13, 14};
    for (int k = 0; k < 15; ++k) EXPECT_EQ(t.m_captureB[k * 4], want[k]) << k;
    t.Pixelate(1);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(t.m_captureB[k * 4], k) << k;
    // A mosaic of no time ends at once at its far end.
    t.SetMosaic(plat::TimeGetTime(), 0, 0, 10);
    EXPECT_EQ(t.StepMosaic(), 0u);
    EXPECT_EQ(t.m_mosaicCurrent, 10);
}

}  // namespace
