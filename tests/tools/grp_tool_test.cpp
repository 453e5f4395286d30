/*
 * Checks the GRP encoder and the PNG reader and writer in memory, then the grp program through the
 * shell. A generated picture is encoded, decoded to a texture and compared with the texture
 * computed straight from the picture and the same options, so both sides must be given matching
 * options. Refusals are judged by a false result or a non-zero exit status alone; the wording of
 * the errors is not compared. The command line test needs the built program under
 * BELMORAN_BINARY_DIR.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/grp_image.h"
#include "tests/common/grp_fixtures.h"
#include "tests/common/test_support.h"
#include "tools/grp/grp_encoder.h"
#include "tools/grp/png_io.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::DecodeToTexture;
using testing_support::EncodeOrDie;
using testing_support::ExpectedTexture;
using testing_support::GeneratedPicture;

TEST(GrpTool, EveryTypeRoundTrips) {
    const grptool::Picture picture = GeneratedPicture(67, 45, 21);
    for (std::uint8_t type : {1, 2, 3, 0xA1, 0xA2}) {
        for (int alpha : {0, 1}) {
            for (bool rect : {false, true}) {
                grptool::EncodeOptions o;
                o.type = type;
                o.alpha = alpha;
                o.bitsPerPixel = alpha ? 32 : 24;
                o.tile = 16;
                // The ends are exclusive: columns 1 to 65 and rows 0 to 43 remain, so a decoder
                // that ignores the rectangle gives another texture.
                if (rect) o.hasRect = true, o.left = 1, o.right = 66, o.top = 0, o.bottom = 44;
                const Bytes bytes = EncodeOrDie(picture, o);
                ASSERT_FALSE(bytes.empty());
                int result = 0;
                EXPECT_EQ(DecodeToTexture(bytes, 128, 64, &result), ExpectedTexture(picture, o, 128, 64))
                    << "type " << int(type) << " alpha " << alpha << " rect " << rect;
                EXPECT_EQ(result, 1);
                // The streams really compress the runs of the picture.
                if (type != 1 && type != 0xA1) {
                    // The bound is the raw size of the whole picture, 67 x 45 x 3 = 9045 bytes or
                    // 12060 with alpha, even when only the rectangle is stored.
                    EXPECT_LT(bytes.size(), 67u * 45 * (alpha ? 4 : 3));
                }
            }
        }
    }
}

// The options object is reused, so each fault is taken back before the next is set; otherwise an
// earlier fault could cause the later refusal.
TEST(GrpTool, RefusesOptionsThatDoNotFit) {
    const grptool::Picture picture = GeneratedPicture(8, 8);
    Bytes out;
    std::string error;
    grptool::EncodeOptions o;
    o.type = 4;
    EXPECT_FALSE(grptool::EncodeGrp(picture, o, &out, &error));
    o.type = 3;
    o.hasRect = true, o.left = 2, o.right = 9, o.top = 0, o.bottom = 8;
    EXPECT_FALSE(grptool::EncodeGrp(picture, o, &out, &error));
    o.hasRect = false;
    o.type = 2;
    o.tile = 0;
    EXPECT_FALSE(grptool::EncodeGrp(picture, o, &out, &error));
}

TEST(GrpTool, PngRoundTrip) {
    const grptool::Picture picture = GeneratedPicture(19, 7);
    Bytes png;
    std::string error;
    ASSERT_TRUE(grptool::EncodePng(picture, &png, &error)) << error;
    grptool::Picture back;
    ASSERT_TRUE(grptool::DecodePng(png, &back, &error)) << error;
    EXPECT_EQ(back.width, 19u);
    EXPECT_EQ(back.height, 7u);
    EXPECT_EQ(back.pixels, picture.pixels);
    EXPECT_FALSE(grptool::DecodePng(Bytes(png.begin(), png.begin() + png.size() / 2), &back, &error));
    EXPECT_FALSE(grptool::DecodePng(Bytes{1, 2, 3}, &back, &error));
}

// Gives the raw status of std::system, which is 0 only when the program ran and ended with 0. The
// arguments reach the shell unquoted, so paths must hold no spaces.
int RunGrp(const std::string& args) {
    const std::string command = std::string(BELMORAN_BINARY_DIR) + "/bin/grp " + args + " 2>/dev/null";
    return std::system(command.c_str());
}

TEST(GrpTool, CommandLine) {
    testing_support::TempDir dir;
    const grptool::Picture picture = GeneratedPicture(30, 20, 4);
    std::string error;
    ASSERT_TRUE(grptool::WritePng(dir.File("in.png"), picture, &error)) << error;

    ASSERT_EQ(RunGrp("encode " + dir.File("in.png") + " " + dir.File("a2.grp") + " --type a2 --bpp 32 --rect 2,28,3,19"),
              0);
    ASSERT_EQ(RunGrp("decode " + dir.File("a2.grp") + " " + dir.File("out.png") + " --texture 32,32"), 0);
    grptool::Picture decoded;
    ASSERT_TRUE(grptool::ReadPng(dir.File("out.png"), &decoded, &error)) << error;
    grptool::EncodeOptions o;
    o.type = 0xA2;
    o.hasRect = true, o.left = 2, o.right = 28, o.top = 3, o.bottom = 19;
    // The output has the size of the texture, not the 30 x 20 of the picture.
    EXPECT_EQ(decoded.width, 32u);
    EXPECT_EQ(decoded.pixels, ExpectedTexture(picture, o, 32, 32));

    // The mask variant decodes to grey levels.
    ASSERT_EQ(RunGrp("encode " + dir.File("in.png") + " " + dir.File("m.grp") + " --type fe --bpp 8"), 0);
    ASSERT_EQ(RunGrp("decode " + dir.File("m.grp") + " " + dir.File("m.png")), 0);
    ASSERT_TRUE(grptool::ReadPng(dir.File("m.png"), &decoded, &error)) << error;
    ASSERT_EQ(decoded.pixels.size(), picture.pixels.size());
    // The mask keeps bits 16 to 23 of a pixel and repeats them in all three colour bytes:
    // 0xFF123456 comes back as 0xFF121212.
    for (std::size_t i = 0; i < decoded.pixels.size(); ++i)
        ASSERT_EQ(decoded.pixels[i], 0xFF000000u | ((picture.pixels[i] >> 16) & 0xFF) * 0x010101u) << i;

    EXPECT_NE(RunGrp("encode " + dir.File("in.png") + " " + dir.File("x.grp") + " --type 3 --rect 1,2"), 0);
    EXPECT_NE(RunGrp("encode " + dir.File("in.png") + " " + dir.File("x.grp") + " --type 7 --bpp 32"), 0);
    EXPECT_NE(RunGrp("decode " + dir.File("m.png") + " " + dir.File("y.png")), 0) << "a PNG is not a GRP";
    EXPECT_NE(RunGrp("decode " + dir.File("a2.grp") + " " + dir.File("y.png") + " --texture 16,16"), 0);
    EXPECT_NE(RunGrp("frobnicate"), 0);
}

}  // namespace
