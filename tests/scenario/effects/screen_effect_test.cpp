#include "scenario/effects/screen_effect.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/scene_layer.h"
#include "tests/scenario/effects/small_screen_fixture.h"

namespace {

using testing_support::SmallScreenFixture;
using testing_support::SolidPicture;

// Opaque at once, 0.8 after the fade-in, held, then out to nothing.
TEST(ScreenEffectTest, FlashAlphaOverTime) {
    ScreenEffect fx;
    EXPECT_EQ(fx.m_flashSlot, 0u);
    ASSERT_EQ(fx.SetupFlash(0, 800, 600, 1000, 100, 200, 300), 1u);
    EXPECT_EQ(fx.m_flash.m_current.m_rect[RECT_WIDTH], 800);
    EXPECT_EQ(fx.m_flash.m_current.m_rect[RECT_HEIGHT], 600);
    struct Probe {
        std::uint32_t ms;
        float alpha;
        std::uint32_t running;
    } probes[] = {{0, 1.0f, 1},   {50, 0.9f, 1},  {100, 0.8f, 1}, {200, 0.8f, 1},
                  {300, 0.8f, 1}, {450, 0.4f, 1}, {600, 0.0f, 0}, {700, 0.0f, 0}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.ms);
        fx.Update(1000 + p.ms, 0);
        EXPECT_NEAR(fx.m_flash.m_current.m_alpha, p.alpha, 0.01f);
        EXPECT_EQ(fx.m_flashRunning, p.running);
    }
}

// The scene swings out by 32 pixels in the direction and back every 100 ms, to the
// other side on every second half-wave, and comes to rest.
TEST(ScreenEffectTest, ShakeDirections) {
    const float d = 32.0f * std::sqrt(0.5f);
    struct Row {
        std::uint32_t direction;
        float x, y;  // at the top of the first half-wave
    } rows[] = {{1, 0, -32}, {5, 32, 0}, {9, 0, 32}, {13, -32, 0}, {3, d, -d}, {16, -12.25f, -29.56f},
                {99, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.direction);
        ScreenEffect fx;
        ASSERT_EQ(fx.SetupShake(r.direction, 2, 800, 600, 1000), 1u);
        fx.Update(1050, 0);
        EXPECT_NEAR(fx.m_shake.m_current.m_position[0], r.x, 0.1f);
        EXPECT_NEAR(fx.m_shake.m_current.m_position[1], r.y, 0.1f);
        fx.Update(1100, 0);
        EXPECT_NEAR(fx.m_shake.m_current.m_position[0], 0.0f, 0.1f);
        fx.Update(1150, 0);
        EXPECT_NEAR(fx.m_shake.m_current.m_position[0], -r.x, 0.1f);
        EXPECT_NEAR(fx.m_shake.m_current.m_position[1], -r.y, 0.1f);
        fx.Update(1199, 0);
        EXPECT_EQ(fx.m_shakeRunning, 1u) << "still shaking for count x 100 ms";
        fx.Update(1200, 0);
        EXPECT_EQ(fx.m_shakeRunning, 0u);
    }
    // Direction 0 takes one of the sixteen at random: always 32 pixels out.
    ScreenEffect fx;
    fx.SetupShake(0, 1, 800, 600, 1000);
    fx.Update(1050, 0);
    EXPECT_NEAR(std::hypot(fx.m_shake.m_current.m_position[0], fx.m_shake.m_current.m_position[1]), 32.0f,
                0.1f);
    // A count of 0 does not move and ends at once.
    fx.SetupShake(1, 0, 800, 600, 2000);
    fx.Update(2000, 0);
    EXPECT_EQ(fx.m_shakeRunning, 0u);
}

// The flash runs on while keys are queued, also in the update that ends one of them,
// and a fade-in of no time still shows the flash.
TEST(ScreenEffectTest, FlashRunsUntilItsLastKey) {
    ScreenEffect fx;
    fx.SetupFlash(0, 800, 600, 1000, 0, 200, 300);
    fx.Update(1000, 0);
    EXPECT_EQ(fx.m_flashRunning, 1u);
    EXPECT_NEAR(fx.m_flash.m_current.m_alpha, 0.8f, 0.01f);
    fx.Update(1200, 0);
    EXPECT_EQ(fx.m_flashRunning, 1u);
    fx.Update(1499, 0);
    EXPECT_EQ(fx.m_flashRunning, 1u);
    fx.Update(1500, 0);
    EXPECT_EQ(fx.m_flashRunning, 0u);
}

// Skip mode switched on finishes both in the next update, wherever they are: before
// their first update, in the flash's fade-in, its hold or its fade-out.
TEST(ScreenEffectTest, ForceFinishes) {
    for (std::uint32_t at : {0u, 10u, 50u, 150u, 450u}) {
        SCOPED_TRACE(at);
        ScreenEffect fx;
        fx.SetupFlash(1, 800, 600, 1000, 100, 200, 300);
        fx.SetupShake(1, 5, 800, 600, 1000);
        if (at > 0) {
            fx.Update(1000, 0);
            fx.Update(1000 + at / 2, 0);
            ASSERT_EQ(fx.m_flashRunning, 1u);
        }
        fx.Update(1000 + at, 1);
        EXPECT_EQ(fx.m_flashRunning, 0u);
        EXPECT_EQ(fx.m_shakeRunning, 0u);
        EXPECT_EQ(fx.m_flash.m_current.m_alpha, 0.0f);
    }
}

class ScreenEffectDrawTest : public SmallScreenFixture {};

// Neither starts in skip mode; started, each makes the script wait for its end.
TEST_F(ScreenEffectDrawTest, SkipModeStartsNothing) {
    StartSmall();
    Engine& e = *engine;
    e.m_textBox.m_skipMode = 1;
    EXPECT_EQ(e.Flash(0, 255, 255, 255, 100, 200, 300), 0u);
    EXPECT_EQ(e.Shake(1, 2), 0u);
    EXPECT_EQ(e.m_effect.m_flashRunning, 0u);
    EXPECT_EQ(e.m_effect.m_shakeRunning, 0u);
    EXPECT_EQ(e.m_effect.m_flashSlot, 0u);
    e.m_textBox.m_skipMode = 0;
    EXPECT_EQ(e.Flash(0, 255, 255, 255, 100, 200, 300), 1u);
    EXPECT_EQ(e.Shake(1, 2), 1u);
    EXPECT_EQ(e.m_effect.m_flashRunning, 1u);
    EXPECT_EQ(e.m_effect.m_shakeRunning, 1u);
    EXPECT_EQ(e.m_effect.m_flashSlot, static_cast<std::uint32_t>(FLASH_SLOT));
}

// The flash lies over the scene in the frame, plain or added to it, as long as it runs.
// On the full 800 x 600 screen: the world quad's camera sits too close for a tiny one.
TEST_F(ScreenEffectDrawTest, FlashOverTheScene) {
    WriteGrp("grp/bu.grp", SolidPicture(800, 600, 0xFF0000FFu));
    StartEngine();
    Engine& e = *engine;
    ASSERT_EQ(SceneLayer::SetObjectImage(e, "bu", 0, 0, 0, 1, 0, 0, 1, 0), 1u);
    e.m_frameTime = 5000;
    struct Row {
        const char* name;
        std::uint32_t drawType;
        std::uint8_t transitions;
        std::uint32_t additive;
        std::uint32_t ms;
        std::uint32_t centre, corner;
    } rows[] = {
        {"plain, opaque", 0, 0, 0, 0, 0xFF0000, 0xFF0000},
        {"plain, 0.8", 0, 0, 0, 100, 0xCC0033, 0xCC0033},
        {"added, 0.8", 0, 0, 1, 100, 0xCC00FF, 0xCC00FF},
        {"added, through the capture", 1, 1, 1, 100, 0xCC00FF, 0xCC00FF},
        {"ended", 1, 0, 0, 600, 0x0000FF, 0x0000FF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        e.m_drawType = r.drawType;
        e.m_vars.m_sys[10] = r.transitions;
        e.m_frameTime = 5000;
        ASSERT_EQ(e.Flash(r.additive, 255, 0, 0, 100, 200, 300), 1u);
        for (std::uint32_t ms = 0; ms <= r.ms; ms += 50) {
            e.m_frameTime = 5000 + ms;
            e.m_effect.Update(e.m_frameTime, 0);
        }
        e.m_presentAfterDraw = 0;
        ASSERT_EQ(GameScreen::Draw(e), 1u);
        EXPECT_TRUE(Near(BackPixel(400, 300), r.centre, 3)) << std::hex << BackPixel(400, 300);
        EXPECT_TRUE(Near(BackPixel(1, 1), r.corner, 3)) << std::hex << BackPixel(1, 1);
        EXPECT_TRUE(Near(BackPixel(798, 598), r.corner, 3)) << std::hex << BackPixel(798, 598);
        EXPECT_EQ(e.m_graphics.m_mesh.m_mode, MESH_MODE_SPRITE) << "sprite mode again after the flash";
    }
}

// The shake moves the captured scene only: with the scene in the back buffer and
// transitions off it stays where it is.
TEST_F(ScreenEffectDrawTest, ShakeMovesTheCapturedScene) {
    WriteTga("grp/bu.tga", SolidPicture(80, 60, 0xFF0000FFu));
    StartSmall();
    Engine& e = *engine;
    ASSERT_EQ(SceneLayer::SetObjectImage(e, "bu", 0, 0, 0, 1, 0, 0, 1, 0), 1u);
    e.m_presentAfterDraw = 0;
    struct Row {
        std::uint32_t drawType;
        std::uint8_t transitions;
        std::uint32_t direction;
        int x, y;             // a pixel that the shake uncovers
        std::uint32_t there;  // what it shows at the top of the swing
        int keptX, keptY;     // one that the scene covers all the time
    } rows[] = {
        {1, 0, 1, 40, 58, 0, 40, 10}, {0, 1, 5, 10, 30, 0, 60, 30}, {0, 0, 5, 10, 30, 0x0000FF, 60, 30}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.drawType) + " " + std::to_string(r.transitions));
        e.m_drawType = r.drawType;
        e.m_vars.m_sys[10] = r.transitions;
        e.m_frameTime = 8000;
        ASSERT_EQ(e.Shake(r.direction, 2), 1u);
        e.m_frameTime = 8050;
        e.m_effect.Update(e.m_frameTime, 0);
        ASSERT_EQ(GameScreen::Draw(e), 1u);
        EXPECT_EQ(BackPixel(r.x, r.y), r.there);
        EXPECT_EQ(BackPixel(r.keptX, r.keptY), 0x0000FFu);
        e.m_frameTime = 8200;
        e.m_effect.Update(e.m_frameTime, 0);
        ASSERT_EQ(GameScreen::Draw(e), 1u);
        EXPECT_EQ(BackPixel(r.x, r.y), 0x0000FFu) << "at rest again";
    }
}

}  // namespace
