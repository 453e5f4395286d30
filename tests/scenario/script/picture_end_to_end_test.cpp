// Picture batches end to end: a background that hides the characters, then two
// characters and the message that follows them, played on the headless window and the
// test clock with transitions on, read back from the back buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tests/scenario/script_run_fixture.h"
#include "tools/grp/grp_encoder.h"

namespace {

using testing_support::SolidPicture;

class PictureEndToEndTest : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        std::vector<std::uint8_t> grp;
        std::string error;
        ASSERT_TRUE(
            grptool::EncodeGrp(SolidPicture(800, 600, 0xFF00FF00u), grptool::EncodeOptions{}, &grp, &error))
            << error;
        Write("grp/bg_park.grp", std::string(grp.begin(), grp.end()));
        Write("chr/ch_aoi.tga", testing_support::TgaBytes(SolidPicture(200, 300, 0xFFFF0000u)));
        Write("chr/ch_yu.tga", testing_support::TgaBytes(SolidPicture(200, 300, 0xFF0000FFu)));
    }
    std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
};

TEST_F(PictureEndToEndTest, FirstBatchShowsTheBackgroundAndTheCharacters) {
    Start(
        "32:0 u16 1 z\"bg_park\"\n"
        "32:101 u16 0 u8 0 u8 1 z\"ch_aoi\"\n"
        "32:104 u16 0 u8 2 i16 300 0 200 0 u16 400 z\"ch_yu\"\n"
        "0:0 z\"庭に二人が来た。\"\n"
        "0:0 z\"次のページ\"\n",
        ("[GAMESYSTEM]\r\n"
         "[SYSTEM]\r\n"
         "SYS_DEF_GRAPHIC=1\r\n" +
         testing_support::kMessageWindowSection + "[END]\r\n")
            .c_str());
    ASSERT_EQ(engine->m_vars.m_sys[10], 1) << "transitions on: the scene goes through the capture";
    // The background that hides the characters ends its batch with the window hidden.
    Frame();
    EXPECT_EQ(engine->m_textBox.m_windowShown, 0u);
    // The background fades in over half a second; the batch goes on in the frame after
    // the transition has ended.
    for (int i = 0; i < 20 && engine->m_transition.InProgress(); ++i) Frame();
    EXPECT_EQ(Pixel(400, 100), 0x00FF00u);
    Frame();
    // The scene at rest: the characters and their message in the next frame.
    Frame();
    EXPECT_EQ(engine->m_uiSubMode, 0x100);
    EXPECT_EQ(engine->m_textBox.m_windowShown, 1u);
    EXPECT_EQ(engine->m_pictureBatchPending, 0u);
    // Aoi on the left: 200 wide, centred 200 to the left and 100 up.
    EXPECT_EQ(Pixel(200, 100), 0xFF0000u);
    EXPECT_EQ(Pixel(200, 199), 0xFF0000u);
    EXPECT_EQ(Pixel(200, 201), 0x00FF00u);
    EXPECT_EQ(Pixel(99, 100), 0x00FF00u);
    // Yu fades in while moving from x 300 to 200 (600 to 700 at rest).
    EXPECT_EQ(Pixel(750, 100), 0x00FF00u);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(Pixel(600, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(699, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(750, 100), 0x00FF00u);
    EXPECT_EQ(Pixel(200, 100), 0xFF0000u);
}

}  // namespace
