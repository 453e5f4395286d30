// Flash, shake and scene changes end to end: a script fades in a background, flashes
// and shakes the screen, and changes the scene through a rule mask, played on the
// headless window and the test clock with transitions on, read back from the back buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/scenario/effects/small_screen_fixture.h"
#include "tests/scenario/script_run_fixture.h"
#include "tools/grp/grp_encoder.h"

namespace {

using testing_support::SolidPicture;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

class EffectsEndToEndTest : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        WriteGrp("grp/bg_red.grp", SolidPicture(800, 600, 0xFFFF0000u));
        WriteGrp("grp/bg_blue.grp", SolidPicture(800, 600, 0xFF0000FFu));
        // Left half level 0, right half level 255.
        grptool::Picture mask = SolidPicture(800, 600, 0xFF000000u);
        for (std::size_t k = 0; k < mask.pixels.size(); ++k)
            if (k % 800 >= 400) mask.pixels[k] = 0xFFFFFFFFu;
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(grptool::EncodeMask(mask, &bytes, &error)) << error;
        Write("mask/halves.grp", std::string(bytes.begin(), bytes.end()));
    }
    void WriteGrp(const std::string& relative, const grptool::Picture& p) {
        std::vector<std::uint8_t> grp;
        std::string error;
        ASSERT_TRUE(grptool::EncodeGrp(p, grptool::EncodeOptions{}, &grp, &error)) << error;
        Write(relative, std::string(grp.begin(), grp.end()));
    }
    std::uint32_t Pixel(int x, int y) { return testing_support::BackBufferPixel(*engine, x, y); }
    static bool Near(std::uint32_t got, std::uint32_t want, int tolerance) {
        return testing_support::ColourNear(got, want, tolerance);
    }
};

TEST_F(EffectsEndToEndTest, FadeFlashShakeAndRuleMask) {
    Start(
        "32:0 u16 1 z\"bg_red\"\n"
        "0:0 z\"一\"\n"
        "32:400 u8 255 u8 255 u8 255 u8 0 u16 100 u16 100 u16 100\n"
        "32:410 u8 5 u8 4\n"
        "0:0 z\"二\"\n"
        "32:990 u32 500\n"
        "32:991 u32 4\n"
        "32:0 u16 65535 z\"bg_blue#halves\"\n"
        "0:0 z\"三\"\n",
        ("[GAMESYSTEM]\r\n"
         "[SYSTEM]\r\n"
         "SYS_DEF_GRAPHIC=1\r\n" +
         testing_support::kMessageWindowSection + "[END]\r\n")
            .c_str());
    Engine& e = *engine;
    ScreenTransition& t = e.m_transition;
    // The background fades in over half a second, then its message follows.
    Frame();
    ASSERT_TRUE(t.m_running);
    EXPECT_EQ(e.m_uiSubMode, 0);
    Frames(5);
    EXPECT_TRUE(Near(Pixel(400, 100), 0x7F0000, 40)) << std::hex << Pixel(400, 100);
    ASSERT_TRUE(ReachPage("　一", 20));
    EXPECT_FALSE(t.InProgress());
    EXPECT_EQ(Pixel(400, 100), kRed);

    // The flash covers the scene and the script waits for its end; the shake then moves
    // the scene to the right and back.
    for (int i = 0; i < 6 && !e.m_effect.m_flashRunning; ++i) Click();
    ASSERT_EQ(e.m_effect.m_flashRunning, 1u);
    EXPECT_EQ(e.m_uiSubMode, 0xF000);
    EXPECT_TRUE(Near(Pixel(400, 100), 0xFFFFFF, 60)) << std::hex << Pixel(400, 100);
    bool uncovered = false;
    for (int i = 0; i < 40 && !ReachPage("　二", 0); ++i) {
        Frame();
        if (e.m_effect.m_shakeRunning && Pixel(10, 300) == 0) uncovered = true;
    }
    EXPECT_TRUE(uncovered) << "the shake uncovers the left edge";
    ASSERT_TRUE(ReachPage("　二", 0));
    EXPECT_EQ(Pixel(10, 300), kRed);

    // The rule mask opens the left half first: its levels start 4 ms apart, so the right
    // half's level begins after a second, and each level takes half a second.
    for (int i = 0; i < 6 && !t.InProgress(); ++i) Click();
    ASSERT_TRUE(t.InProgress());
    bool halves = false;
    for (int i = 0; i < 60 && t.InProgress(); ++i) {
        Frame();
        if (Pixel(100, 100) == kBlue && Pixel(700, 100) == kRed) halves = true;
    }
    EXPECT_TRUE(halves) << "the left half changes before the right one";
    ASSERT_TRUE(ReachPage("　三", 20));
    EXPECT_EQ(Pixel(100, 100), kBlue);
    EXPECT_EQ(Pixel(700, 100), kBlue);
}

// Skip mode switched on in the middle of a long flash ends it in the next frame, and the
// script goes on at once rather than waiting out the flash with nothing on screen.
TEST_F(EffectsEndToEndTest, SkipModeEndsARunningFlash) {
    Start(
        "32:0 u16 0 z\"bg_red\"\n"
        "0:0 z\"一\"\n"
        "32:400 u8 255 u8 255 u8 255 u8 0 u16 1000 u16 1000 u16 1000\n"
        "0:0 z\"二\"\n",
        ("[GAMESYSTEM]\r\n" + testing_support::kMessageWindowSection + "[END]\r\n").c_str());
    Engine& e = *engine;
    ASSERT_TRUE(ReachPage("　一", 20));
    for (int i = 0; i < 6 && !e.m_effect.m_flashRunning; ++i) Click();
    ASSERT_EQ(e.m_effect.m_flashRunning, 1u);
    Frames(5);
    ASSERT_EQ(e.m_effect.m_flashRunning, 1u);
    EXPECT_TRUE(Near(Pixel(400, 100), 0xFFFFFF, 80)) << std::hex << Pixel(400, 100);

    e.m_textBox.m_skipMode = 1;
    Frame();
    EXPECT_EQ(e.m_effect.m_flashRunning, 0u);
    EXPECT_EQ(Pixel(400, 100), kRed) << "nothing of the flash is left";
    EXPECT_TRUE(ReachPage("　二", 3));
}

}  // namespace
