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

}  // namespace
