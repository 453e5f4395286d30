// Fonts through fontconfig and FreeType with the installed Japanese face.
#include "platform/font.h"

#include <string>
#include <vector>

#include "tests/common/test_support.h"

namespace {

using testing_support::Sjis;

TEST(Font, DesktopFaceNamesFindAJapaneseFace) {
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "no such face at all"}) {
        auto font = plat::CreateFont(24, 0, Sjis(face).c_str());
        ASSERT_NE(font, nullptr) << face;
        // The face must hold Japanese glyphs: "あ" has ink.
        plat::GlyphMetrics m;
        std::uint32_t code = 0x82A0;  // "あ" in CP932
        EXPECT_GT(font->GlyphGray8(code, &m, nullptr, 0), 0u) << face << " -> " << font->Family();
    }
}

TEST(Font, GlyphsAreGreyLevelsOnPaddedRows) {
    auto font = plat::CreateFont(24, 0, Sjis("ＭＳ ゴシック").c_str());
    ASSERT_NE(font, nullptr);
    struct Row {
        std::uint32_t code;
        std::int32_t advance;
    };
    for (Row r : {Row{'A', 12}, Row{'g', 12}, Row{0x82A0, 24}, Row{0x8ABF, 24}}) {
        plat::GlyphMetrics m;
        std::uint32_t needed = font->GlyphGray8(r.code, &m, nullptr, 0);
        ASSERT_NE(needed, plat::kGlyphError);
        std::uint32_t pitch = (m.blackBoxX + 3) & ~3u;
        EXPECT_EQ(needed, pitch * m.blackBoxY);
        EXPECT_EQ(m.cellIncX, r.advance) << r.code;
        // A buffer too small is left alone.
        std::vector<std::uint8_t> small(needed ? needed - 1 : 0, 0xEE);
        font->GlyphGray8(r.code, &m, small.data(), static_cast<std::uint32_t>(small.size()));
        for (std::uint8_t b : small) EXPECT_EQ(b, 0xEE);
        std::vector<std::uint8_t> bits(needed);
        ASSERT_EQ(font->GlyphGray8(r.code, &m, bits.data(), needed), needed);
        int full = 0;
        for (std::uint32_t y = 0; y < m.blackBoxY; ++y)
            for (std::uint32_t x = 0; x < pitch; ++x) {
                std::uint8_t g = bits[y * pitch + x];
                EXPECT_LE(g, 64);
                if (x >= m.blackBoxX) {
                    EXPECT_EQ(g, 0);
                }
                if (g == 64) ++full;
            }
        EXPECT_GT(full, 0) << "a glyph at size 24 has fully covered pixels";
        // The ink sits within the cell: above the baseline by at most the ascent.
        EXPECT_LE(m.originY, 24);
        EXPECT_GT(m.originY, 0);
    }
    plat::GlyphMetrics m;
    EXPECT_EQ(font->GlyphGray8(0x8140 - 1, &m, nullptr, 0), plat::kGlyphError);  // not a CP932 character
}

TEST(Font, EnumerationListsTheInstalledFamilies) {
    std::vector<std::string> names = plat::EnumerateFontFamilies();
    EXPECT_FALSE(names.empty());
}

}  // namespace
