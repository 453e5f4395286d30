// Fonts through fontconfig and FreeType with the installed Japanese face.
#include "platform/font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/common/test_support.h"

namespace {

using testing_support::Sjis;
using testing_support::Utf8;

// Asks for common Windows faces and for one that does not exist; in all cases the font made must
// be able to draw Japanese, so a name that is not installed has to fall back to a Japanese face.
TEST(Font, DesktopFaceNamesFindAJapaneseFace) {
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "no such face at all"}) {
        auto font = plat::CreateFont(24, 0, Sjis(face).c_str());
        ASSERT_NE(font, nullptr) << face;
        // The face must hold Japanese glyphs: "あ" has ink.
        plat::GlyphMetrics m;
        std::uint32_t code = 0x82A0;  // "あ" in CP932
        // A null buffer of size 0 asks for the number of bytes the glyph needs.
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
    // At size 24 the half-width letters advance 12 and the full-width characters 24.
    for (Row r : {Row{'A', 12}, Row{'g', 12}, Row{0x82A0, 24}, Row{0x8ABF, 24}}) {
        plat::GlyphMetrics m;
        std::uint32_t needed = font->GlyphGray8(r.code, &m, nullptr, 0);
        ASSERT_NE(needed, plat::kGlyphError);
        // Rows are padded to a multiple of four bytes: a width of 10 gives (10 + 3) & ~3 = 12, and
        // 12 stays 12.
        std::uint32_t pitch = (m.blackBoxX + 3) & ~3u;
        EXPECT_EQ(needed, pitch * m.blackBoxY);
        EXPECT_EQ(m.cellIncX, r.advance) << r.code;
        // A buffer too small is left alone.
        std::vector<std::uint8_t> small(needed ? needed - 1 : 0, 0xEE);
        // One byte short of what is needed; the 0xEE filling shows whether a partial glyph was
        // written.
        font->GlyphGray8(r.code, &m, small.data(), static_cast<std::uint32_t>(small.size()));
        for (std::uint8_t b : small) EXPECT_EQ(b, 0xEE);
        std::vector<std::uint8_t> bits(needed);
        ASSERT_EQ(font->GlyphGray8(r.code, &m, bits.data(), needed), needed);
        int full = 0;
        for (std::uint32_t y = 0; y < m.blackBoxY; ++y)
            for (std::uint32_t x = 0; x < pitch; ++x) {
                std::uint8_t g = bits[y * pitch + x];
                // Coverage runs from 0 to 64, not to 255, and 64 is a fully covered pixel.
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
    // 0x8140 - 1 is 0x813F, whose second byte 0x3F lies below 0x40, the lowest second byte CP932
    // allows.
    EXPECT_EQ(font->GlyphGray8(0x8140 - 1, &m, nullptr, 0), plat::kGlyphError);  // not a CP932 character
}

TEST(Font, EnumerationListsTheInstalledFamilies) {
    std::vector<std::string> names = plat::EnumerateFontFamilies();
    EXPECT_FALSE(names.empty());
}

// names[k] and langs[k] belong together, so both lists must grow in step.
struct InstalledFace {
    std::string file;
    std::vector<std::string> names;  // UTF-8, in fontconfig's order
    std::vector<std::string> langs;
};

// The installed faces that can show Japanese, as fontconfig has them.
std::vector<InstalledFace> JapaneseFaces() {
    std::vector<InstalledFace> out;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    // FcFontList fills in just the properties named here, so one that is read below must be in
    // this set.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_FAMILYLANG, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        InstalledFace face;
        // The strings belong to the font set, so they are copied out before it is destroyed.
        FcChar8* value = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &value) == FcResultMatch)
            face.file = reinterpret_cast<const char*>(value);
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &value) == FcResultMatch; ++k) {
            face.names.push_back(reinterpret_cast<const char*>(value));
            // lang stays null when the name has no language; an empty entry is stored then, so
            // that the indexes still match.
            FcChar8* lang = nullptr;
            FcPatternGetString(set->fonts[i], FC_FAMILYLANG, k, &lang);
            face.langs.push_back(lang ? reinterpret_cast<const char*>(lang) : "");
        }
        out.push_back(std::move(face));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}

// Each installed face is offered under one name only, its Japanese one where it has one,
// and that name makes a font of that face again.
TEST(Font, EachJapaneseFaceIsListedOnceUnderTheNameThatFindsIt) {
    std::vector<std::string> listed;
    // Listed names are in CP932 and fontconfig's in UTF-8, so they are converted before comparing.
    for (const plat::FontFamily& f : plat::EnumerateJapaneseFonts()) listed.push_back(Utf8(f.name));
    const std::vector<InstalledFace> faces = JapaneseFaces();
    ASSERT_FALSE(faces.empty());
    for (const InstalledFace& face : faces) {
        SCOPED_TRACE(face.file);
        std::vector<std::string> under;
        for (const std::string& n : face.names)
            if (std::find(listed.begin(), listed.end(), n) != listed.end()) under.push_back(n);
        ASSERT_EQ(under.size(), 1u);
        // The first name tagged ja is the one that must be listed. A face without such a name may
        // be listed under whichever it has.
        for (std::size_t k = 0; k < face.names.size(); ++k)
            if (face.langs[k] == "ja") {
                EXPECT_EQ(under[0], face.names[k]);
                break;
            }
        auto font = plat::CreateFont(24, 0, Sjis(under[0].c_str()).c_str());
        ASSERT_NE(font, nullptr);
        // Family() may answer with another name of the same face: asked for IPAゴシック it gives
        // IPAGothic, as checked at the end. So a match with one of the names is enough.
        EXPECT_NE(std::find(face.names.begin(), face.names.end(), font->Family()), face.names.end())
            << under[0] << " made " << font->Family();
    }
    // The IPA Gothic faces the build installs, by their Japanese names.
    const auto count = [&](const char* name) { return std::count(listed.begin(), listed.end(), name); };
    EXPECT_EQ(count("IPAゴシック"), 1);
    EXPECT_EQ(count("IPA Pゴシック"), 1);
    EXPECT_EQ(count("IPAGothic"), 0);
    EXPECT_EQ(count("IPAPGothic"), 0);
    auto gothic = plat::CreateFont(24, 0, Sjis("IPAゴシック").c_str());
    ASSERT_NE(gothic, nullptr);
    EXPECT_EQ(gothic->Family(), "IPAGothic");
}

}  // namespace
