// Button menus played end to end on the headless window and the test clock: what they
// draw, the hovered look, and a click that takes the script on at the item's label.
#include <gtest/gtest.h>

#include <string>

#include "tests/screens/button_menu_fixture.h"

namespace {

using namespace testing_support;

class ButtonMenuEndToEndTest : public ButtonMenuFixture {};

constexpr std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

TEST_F(ButtonMenuEndToEndTest, AClickOnAGridItemGoesOnAtItsLabel) {
    Play(
        "0:0 z\"メニューの前\"\n"
        "16:40\n"
        "16:42 u16 0 u16 3 z\"bg_menu,menu_strip,menu_over\"\n"
        "16:51 u16 0x1010 u16 1 i16 100 50 0 0 0 100 u16 2 u16 1 1\n"
        "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"first,一\"\n"
        "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"second,二\"\n"
        "0:0 z\"メニューの後\"\n"
        "*first\n0:0 z\"一つ目\"\n16:1 u8 1 u8 1 z\"end\"\n"
        "*second\n0:0 z\"二つ目\"\n"
        "*end\n0:0 z\"おわり\"\n");
    ASSERT_TRUE(ReachPage("　メニューの前"));
    // One click completes the page, the next goes on to the menu.
    for (int i = 0; i < 3 && engine->m_uiSubMode != UI_SUBMODE_BUTTON_MENU; ++i) ClickOn();
    Frames(5);
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_BUTTON_MENU);
    // The background, the overlay's band over it, the items in their normal look.
    PointAt(600, 300);
    EXPECT_EQ(Pixel(600, 300), Rgb(kMenuColour));
    EXPECT_EQ(Pixel(400, 520), Rgb(kOverlayColour));
    EXPECT_EQ(Pixel(150, 70), Rgb(kStripNormal));
    EXPECT_EQ(Pixel(150, 170), Rgb(kStripNormal));
    PointAt(150, 170);
    EXPECT_EQ(Pixel(150, 170), Rgb(kStripHover));
    EXPECT_EQ(Pixel(150, 70), Rgb(kStripNormal));

    Click();
    EXPECT_TRUE(ReachPage("　二つ目"));
    EXPECT_EQ(engine->m_vars.m_map[2], 0);
    // The menu is gone, its picture stays behind the window.
    EXPECT_EQ(Pixel(150, 170), Rgb(kMenuColour));
    EXPECT_EQ(Pixel(400, 380), Rgb(kMenuColour));
    for (int i = 0; i < 3 && !ReachPage("　おわり", 10); ++i) ClickOn();
    EXPECT_TRUE(ReachPage("　おわり"));
}

// The picture menu: an item looks like the menu picture until it is hovered, then shows
// its rectangle of the highlighted picture.
TEST_F(ButtonMenuEndToEndTest, APictureMenuItemShowsTheHighlightWhileHovered) {
    Play(
        "16:40\n"
        "16:41 u16 0 u16 2 z\"bg_menu,bg_menu_hi\"\n"
        "16:50 i16 100 100 200 50 z\"left,左\"\n"
        "16:50 i16 400 100 200 50 z\"right,右\"\n"
        "*left\n0:0 z\"左へ\"\n16:1 u8 1 u8 1 z\"end\"\n"
        "*right\n0:0 z\"右へ\"\n"
        "*end\n0:0 z\"おわり\"\n");
    Frames(5);
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_BUTTON_MENU);
    PointAt(10, 10);
    EXPECT_EQ(Pixel(150, 120), Rgb(kMenuColour));
    EXPECT_EQ(Pixel(450, 120), Rgb(kMenuColour));
    PointAt(450, 120);
    EXPECT_EQ(Pixel(450, 120), Rgb(kHighlightColour));
    EXPECT_EQ(Pixel(599, 149), Rgb(kHighlightColour));
    EXPECT_EQ(Pixel(610, 120), Rgb(kMenuColour)) << "only the item's rectangle";
    EXPECT_EQ(Pixel(150, 120), Rgb(kMenuColour));
    Click();
    EXPECT_TRUE(ReachPage("　右へ"));
}

}  // namespace
