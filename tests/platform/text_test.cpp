#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/text.h"

namespace {

TEST(Text, Cp932RoundTripsJapaneseAndAscii) {
    const std::string utf8 = "[ 庭 ]を終了してもよろしいですか？ ABC ｱｲｳ";
    std::string sjis = plat::Utf8ToCp932(utf8);
    EXPECT_NE(sjis, utf8);
    EXPECT_EQ(plat::Cp932ToUtf8(sjis), utf8);
    EXPECT_EQ(plat::Cp932ToUtf32("\x82\xa0"), U"あ");
}

TEST(Text, DamagedBytesBecomeMarksNotTruncation) {
    // A lead byte at the end and an undefined lead byte.
    EXPECT_EQ(plat::Cp932ToUtf8(std::string("ab\x82", 3)), "ab?");
    EXPECT_EQ(plat::Cp932ToUtf8(std::string("\xa0z", 2)).back(), 'z');
}

TEST(DisplayModes, UsualSizesAreAddedOnlyWhenTheDriverListsOne) {
    plat::DisplayMode desktop{1280, 800, 32, 60};
    auto modes = plat::WithUsualModes({desktop}, desktop);
    bool has4x3 = false, has16x9 = false, larger = false;
    for (const auto& m : modes) {
        has4x3 |= m.width == 1024 && m.height == 768;
        has16x9 |= m.width == 1280 && m.height == 720;
        larger |= m.width > desktop.width || m.height > desktop.height;
    }
    EXPECT_TRUE(has4x3);
    EXPECT_TRUE(has16x9);
    EXPECT_FALSE(larger);
    EXPECT_EQ(modes.back().width, 1280u);

    std::vector<plat::DisplayMode> two = {{800, 600, 32, 60}, desktop};
    EXPECT_EQ(plat::WithUsualModes(two, desktop).size(), 2u);
}

}  // namespace
