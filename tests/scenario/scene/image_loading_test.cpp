#include "scenario/scene/image_loading.h"

#include <cstring>
#include <string>

#include "tests/scenario/scene/scene_fixture.h"

namespace {

using testing_support::SceneFixture;
using testing_support::SolidPicture;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

// An 8 x 4 picture opaque in one half and clear in the other.
grptool::Picture Half(bool left, std::uint32_t argb) {
    grptool::Picture p = SolidPicture(8, 4, 0);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            if ((x < 4) == left) p.At(x, y) = argb;
    return p;
}

class ImageLoadingTest : public SceneFixture {
protected:
    std::uint32_t Width(int slot) { return engine->m_graphics.m_imageSlots[slot].m_imageWidth; }
    std::uint32_t Height(int slot) { return engine->m_graphics.m_imageSlots[slot].m_imageHeight; }
    std::uint32_t Load(const char* name, int slot, std::uint32_t category) {
        return LoadImageToSlot(*engine, name, slot, category);
    }
};

// How a name finds its picture: colours, macros, the clothes variant of category 2
// names starting with "c", then the files of the category. The pictures are told apart
// by their sizes.
TEST_F(ImageLoadingTest, ResolutionTable) {
    Write("script/_system.txt", "[CHARACTER]\r\nCHR_CLOTHES_CHANGE=1,1,a,b\r\n");
    Write("script/_filemacro.txt", "[FILEMACRO]\r\nfm_pair=cx01/dx01\r\n[END]\r\n");
    WriteGrp("chr/cx01.grp", SolidPicture(10, 10, kBlue));
    WriteGrp("chr/ca01.grp", SolidPicture(20, 10, kBlue));
    WriteGrp("chr/cb01.grp", SolidPicture(30, 10, kBlue));
    WriteGrp("chr/dx01.grp", SolidPicture(14, 10, kBlue));
    WriteGrp("chr/da01.grp", SolidPicture(16, 10, kBlue));
    WriteGrp("grp/cx01.grp", SolidPicture(12, 12, kBlue));
    WriteGrp("chr/prior.grp", SolidPicture(4, 4, kBlue));
    StartEngine();
    ASSERT_EQ(engine->m_clothesChange[0], 1);

    struct Row {
        const char* name;
        std::uint32_t category;
        std::uint8_t variant;  // $sys[14]
        std::uint32_t result;
        std::uint32_t width, height;  // 4 x 4: the slot kept its previous picture
        std::uint32_t pixel;          // 0: not checked
    } rows[] = {
        {"rd", 2, 0, 1, 800, 600, kRed},
        {"RD", 1, 0, 1, 800, 600, kRed},
        {"Wh", 2, 0, 1, 800, 600, kWhite},
        {"bu", 2, 0, 1, 800, 600, kBlue},
        {"gR", 2, 0, 1, 800, 600, kGreen},
        {"bL", 2, 0, 1, 800, 600, kBlack},
        {"0xff0000", 2, 0, 0, 4, 4, 0},  // hexadecimal digits are a picture name
        {"red", 2, 0, 0, 4, 4, 0},
        {"cx01", 2, 0, 1, 10, 10, 0},
        {"cx01", 2, 1, 1, 20, 10, 0},
        {"Cx01", 2, 1, 1, 20, 10, 0},
        {"cx01", 2, 2, 1, 30, 10, 0},
        {"cx01", 1, 2, 1, 12, 12, 0},   // category 1 is never spliced
        {"dx01", 2, 1, 1, 14, 10, 0},   // nor a name without the "c"
        {"cx01", 2, 3, 1, 10, 10, 0},   // no third code: nothing to splice
        {"cx01", 2, 11, 1, 10, 10, 0},  // no variant above 10
        {"cx01", 2, 255, 1, 10, 10, 0},
        {"fm_pair", 1, 0, 1, 10, 10, 0},  // composite: the size of its first part
        {"FM_PAIR", 1, 1, 1, 20, 10, 0},  // its parts carry the variant
        {"missing", 2, 0, 0, 4, 4, 0},
        {"", 2, 0, 0, 4, 4, 0},
    };
    const int slot = 7;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " category " + std::to_string(r.category) + " variant " +
                     std::to_string(r.variant));
        engine->m_vars.m_sys[14] = 0;
        ASSERT_EQ(Load("prior", slot, 2), 1u);
        engine->m_vars.m_sys[14] = r.variant;
        EXPECT_EQ(Load(r.name, slot, r.category), r.result);
        EXPECT_EQ(Width(slot), r.width);
        EXPECT_EQ(Height(slot), r.height);
        if (r.pixel) {
            EXPECT_EQ(SlotPixel(slot, 0, 0), r.pixel);
            EXPECT_EQ(SlotPixel(slot, 799, 599), r.pixel);
        }
    }
    // Slot numbers outside the image slots load nothing.
    EXPECT_EQ(Load("rd", -1, 2), 0u);
    EXPECT_EQ(Load("rd", IMAGE_SLOT_COUNT, 2), 0u);
    EXPECT_EQ(Load(nullptr, slot, 2), 0u);
}

TEST_F(ImageLoadingTest, ColourNames) {
    std::uint8_t r = 1, g = 2, b = 3;
    EXPECT_EQ(ParseColourName("bu", &r, &g, &b), 1u);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    for (const char* name : {"b", "blu", "bl ", "0x0000ff", "", "wh2"}) {
        r = 1;
        EXPECT_EQ(ParseColourName(name, &r, &g, &b), 0u) << name;
        EXPECT_EQ(r, 1) << name;
    }
}

// Composites blend their later parts over the first; a macro among the later parts of
// another builds in a scratch slot of its own, and macros that name themselves stop at
// the depth limit.
TEST_F(ImageLoadingTest, CompositesKeepEveryPartAndStopAtTheDepthLimit) {
    Write("script/_filemacro.txt",
          "[FILEMACRO]\r\n"
          "fm_two=base/p_left\r\n"
          "fm_nest=base/fm_inner\r\n"
          "fm_inner=p_left/p_right\r\n"
          "fm_colour=bl/p_left\r\n"
          "fm_nopart=base/nothing/p_right\r\n"
          "fm_nofirst=nothing/p_left\r\n"
          "fm_self=base/fm_self\r\n"
          "fm_selfhd=fm_selfhd/p_left\r\n"
          "fm_loopa=base/fm_loopb\r\n"
          "fm_loopb=p_left/fm_loopa\r\n"
          "fm_deep0=fm_deep1/p_right\r\n"
          "fm_deep1=fm_deep2/p_right\r\n"
          "fm_deep2=fm_deep3/p_right\r\n"
          "fm_deep3=fm_deep4/p_right\r\n"
          "fm_deep4=fm_deep5/p_right\r\n"
          "fm_deep5=fm_deep6/p_right\r\n"
          "fm_deep6=fm_deep7/p_right\r\n"
          "fm_deep7=base/p_left\r\n"
          "fm_deeper=fm_deep0/p_left\r\n"
          "[END]\r\n");
    WriteTga("chr/base.tga", SolidPicture(8, 4, kBlue));
    WriteTga("chr/p_left.tga", Half(true, kRed));
    WriteTga("chr/p_right.tga", Half(false, kGreen));
    StartEngine();

    struct Row {
        const char* macro;
        std::uint32_t result;
        std::uint32_t left, right;  // pixels (1, 1) and (6, 1); white: the slot was left alone
    } rows[] = {
        {"fm_two", 1, kRed, kBlue},
        {"fm_nest", 1, kRed, kGreen},
        {"fm_colour", 1, kRed, kBlack},
        {"fm_nopart", 1, kBlue, kGreen},
        {"fm_nofirst", 0, kWhite, kWhite},
        {"fm_self", 1, kBlue, kBlue},
        {"fm_selfhd", 0, kWhite, kWhite},
        {"fm_loopa", 1, kRed, kBlue},  // the innermost loop part is p_left
        // Eight composites deep is the most: the innermost one still builds.
        {"fm_deep0", 1, kRed, kGreen},
        {"fm_deeper", 0, kWhite, kWhite},
    };
    const int slot = 3;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.macro);
        ASSERT_EQ(LoadImageToSlot(*engine, "wh", slot, 2), 1u);
        EXPECT_EQ(LoadImageToSlot(*engine, r.macro, slot, 1), r.result);
        EXPECT_EQ(SlotPixel(slot, 1, 1), r.left);
        EXPECT_EQ(SlotPixel(slot, 6, 1), r.right);
        if (r.left == kWhite) {
            EXPECT_EQ(engine->m_graphics.m_imageSlots[slot].m_imageWidth, 800u);
        }
    }
    // The nested composite was built in the scratch slot of the first level, with its
    // own later part in the next one.
    ASSERT_EQ(LoadImageToSlot(*engine, "fm_nest", slot, 1), 1u);
    EXPECT_EQ(SlotPixel(COMPOSITE_SCRATCH_SLOT, 1, 1), kRed);
    EXPECT_EQ(SlotPixel(COMPOSITE_SCRATCH_SLOT, 6, 1), kGreen);
    EXPECT_EQ(SlotPixel(COMPOSITE_SCRATCH_SLOT + 1, 6, 1), kGreen);
    EXPECT_EQ(SlotPixel(COMPOSITE_SCRATCH_SLOT + 1, 1, 1) >> 24, 0u);

    // A text that is not a macro name builds the same way.
    EXPECT_EQ(LoadCompositeImage(*engine, slot, "base/p_left/p_right"), 1u);
    EXPECT_EQ(SlotPixel(slot, 1, 1), kRed);
    EXPECT_EQ(SlotPixel(slot, 6, 1), kGreen);
    EXPECT_EQ(LoadCompositeImage(*engine, slot, "nothing"), 0u);
    EXPECT_EQ(LoadCompositeImage(*engine, IMAGE_SLOT_COUNT, "base"), 0u);
}

// A composite of two GRP pictures: the second is blended over the first where it is
// not clear.
TEST_F(ImageLoadingTest, CompositeOfGrpPictures) {
    Write("script/_filemacro.txt", "[FILEMACRO]\r\nfm_grp=g_base/g_top\r\n[END]\r\n");
    WriteGrp("chr/g_base.grp", SolidPicture(8, 4, kBlue));
    WriteGrp("chr/g_top.grp", Half(false, kGreen));
    StartEngine();
    ASSERT_EQ(LoadImageToSlot(*engine, "fm_grp", 150, 2), 1u);
    EXPECT_EQ(Width(150), 8u);
    EXPECT_EQ(SlotPixel(150, 1, 1), kBlue);
    EXPECT_EQ(SlotPixel(150, 6, 1), kGreen);
    EXPECT_EQ(SlotPixel(150, 6, 3), kGreen);
}

// The splice stays inside the name, the variant code and its own length, whatever the
// configuration and the setting byte hold.
TEST_F(ImageLoadingTest, ClothesSpliceIsBounded) {
    WriteGrp("chr/c123456789.grp", SolidPicture(10, 2, kBlue));
    WriteGrp("chr/cabcdefg89.grp", SolidPicture(11, 2, kBlue));
    WriteGrp("chr/cabcdefg.grp", SolidPicture(12, 2, kBlue));
    WriteGrp("chr/c12345678a.grp", SolidPicture(13, 2, kBlue));
    WriteGrp("chr/c1234567ab.grp", SolidPicture(14, 2, kBlue));
    StartEngine();
    struct Row {
        std::uint16_t position, length;
        const char* code;
        std::uint8_t variant;
        std::uint32_t width;
    } rows[] =
        {
            {1, 8, "abcdefg", 1, 11},  // seven bytes of code, never its terminator
            {9, 8, "abcdefg", 1, 13},  // cut at the end of the name
            {8, 2, "ab", 1, 14},        {8, 9, "ab", 1, 14},
            {10, 1, "a", 1, 10},  // at the name's end: nothing
            {65535, 65535, "a", 1, 10}, {1, 0, "abcdefg", 1, 10},
            {1, 8, "", 1, 10},          {1, 8, "abcdefg", 11, 10},
        };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.position) + "," + std::to_string(r.length) + " " + r.code);
        engine->m_clothesChange[0] = r.position;
        engine->m_clothesChange[1] = r.length;
        std::memset(engine->m_clothesNames, 0, sizeof engine->m_clothesNames);
        std::memcpy(engine->m_clothesNames[0], r.code, std::strlen(r.code));
        engine->m_vars.m_sys[14] = r.variant;
        EXPECT_EQ(LoadImageToSlot(*engine, "c123456789", 0, 2), 1u);
        EXPECT_EQ(engine->m_graphics.m_imageSlots[0].m_imageWidth, r.width);
    }
}

}  // namespace
