// One table for every loose-picture format: the test writes the same 8 x 8 picture in
// each format (libpng, libjpeg, hand-made BMP/DIB/TGA/DDS) and loads it back.
#include "platform/picture.h"

#include <png.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/allocation_probe.h"
#include "tests/common/test_support.h"
#include "tools/grp/jpeg_io.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Four 4 x 4 blocks: top-left red, top-right blue, bottom-left green, bottom-right
// white; colours exact in 5:6:5 so every format can hold them.
struct Rgba {
    // One colour in the test's own channel order; the writers below reorder it where a format
    // stores blue first.
    std::uint8_t r, g, b, a;
};
// The alphas 255, 136 and 17 are multiples of 17, so the four-bit alpha of DXT3 holds them
// exactly: 136 / 17 = 8, and 8 x 17 = 136 again.
const Rgba kBlocks[4] = {{255, 0, 0, 255}, {0, 0, 255, 136}, {0, 255, 0, 255}, {255, 255, 255, 17}};

// Integer division picks the block: pixel (5, 2) gives 0 * 2 + 1 = 1, the blue one. Both
// coordinates must lie in 0 to 7, or the index leaves the table.
Rgba At(int x, int y) { return kBlocks[(y / 4) * 2 + x / 4]; }

// Low byte first, whatever the byte order of the machine, as BMP, TGA and DDS store their numbers.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Uses libpng's simplified writer. The row stride is 8 * n, so n has to agree with the format
// chosen from alpha: 24 bytes a row for RGB, 32 for RGBA.
Bytes Png(bool alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 8;
    image.height = 8;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    int n = alpha ? 4 : 3;
    Bytes pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Rgba c = At(x, y);
            pixels.insert(pixels.end(), {c.r, c.g, c.b});
            if (alpha) pixels.push_back(c.a);
        }
    png_alloc_size_t size = 0;
    // With no output buffer this call just reports the size needed; the second call then writes
    // into a buffer of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 8 * n, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 8 * n, nullptr);
    out.resize(size);
    return out;
}

Bytes Jpeg() {
    grptool::Picture p;
    p.width = p.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgba c = At(x, y);
            // Packed as opaque 0xAARRGGBB, so the blue block becomes 0xFF0000FF; its alpha of 136
            // is dropped here.
            p.pixels.push_back(0xFF000000u | c.r << 16 | c.g << 8 | c.b);
        }
    return grptool::EncodeJpeg(p, 100);
}

// BMP: bpp 24, 32 or 8 (palette of the four colours); fileHeader false gives a bare DIB.
Bytes Bmp(int bpp, bool fileHeader) {
    // Rows are rounded up to whole 32-bit units: 24 bpp gives (192 + 31) / 32 * 4 = 24 bytes, 32
    // bpp gives 32 and 8 bpp gives 8.
    int stride = ((8 * bpp + 31) / 32) * 4;
    int palette = bpp == 8 ? 4 : 0;
    Bytes b;
    // Where the pixels start, counted from the file's first byte: 14 + 40 = 54 for 24 bpp, and 70
    // with the 16 palette bytes of 8 bpp.
    std::uint32_t offset = (fileHeader ? 14 : 0) + 40 + palette * 4;
    if (fileHeader) {
        b.push_back('B');
        b.push_back('M');
        Put32(b, offset + stride * 8);
        Put32(b, 0);
        Put32(b, offset);
    }
    Put32(b, 40);
    Put32(b, 8);
    Put32(b, 8);  // bottom-up
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bpp));
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(stride * 8));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, static_cast<std::uint32_t>(palette));
    Put32(b, 0);
    // Palette entries are stored blue, green, red and a zero byte, in the order of kBlocks, so a
    // pixel's index is its block number.
    for (int i = 0; i < palette; ++i) b.insert(b.end(), {kBlocks[i].b, kBlocks[i].g, kBlocks[i].r, 0});
    // A positive height means the bottom row comes first, so the rows are written from 7 down to
    // 0.
    for (int y = 7; y >= 0; --y) {
        std::size_t start = b.size();
        for (int x = 0; x < 8; ++x) {
            Rgba c = At(x, y);
            if (bpp == 8)
                b.push_back(static_cast<std::uint8_t>((y / 4) * 2 + x / 4));
            else
                b.insert(b.end(), {c.b, c.g, c.r});
            if (bpp == 32) b.push_back(0);  // unused byte of a plain 32-bit BMP
        }
        while (b.size() - start < static_cast<std::size_t>(stride)) b.push_back(0);
    }
    return b;
}

// Writes an 18-byte header and then the rows. The order of the rows has to match the origin bit in
// the header's last byte, or the picture would load upside down.
Bytes Tga(int bpp, bool rle, bool topDown) {
    // The third byte is the image type: 2 for plain true colour, 10 for the run-length form.
    Bytes b = {0, 0, static_cast<std::uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, 8);
    Put16(b, 8);
    b.push_back(static_cast<std::uint8_t>(bpp));
    // The low bits give the number of alpha bits per pixel, and 0x20 marks the top row as the
    // first one.
    b.push_back(static_cast<std::uint8_t>((bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0)));
    for (int row = 0; row < 8; ++row) {
        int y = topDown ? row : 7 - row;
        auto pixel = [&](int x) {
            Rgba c = At(x, y);
            b.insert(b.end(), {c.b, c.g, c.r});
            if (bpp == 32) b.push_back(c.a);
        };
        if (rle) {
            // Each half row is one run: a repeat packet, then a literal packet.
            b.push_back(0x80 | 3);
            // A packet stores its pixel count less one, so 3 means four pixels. The repeat packet
            // carries one pixel for x = 0 to 3, and the literal packet carries the other four in
            // full.
            pixel(0);
            b.push_back(3);
            for (int x = 4; x < 8; ++x) pixel(x);
        } else {
            for (int x = 0; x < 8; ++x) pixel(x);
        }
    }
    return b;
}

// Builds the 4-byte mark and the 124-byte header, so pixel data starts at byte 128. Height comes
// before width, at bytes 12 and 16, which ClaimingHuge relies on.
Bytes DdsHeader(std::uint32_t pfFlags, std::uint32_t fourCC, std::uint32_t bits, std::uint32_t rMask,
                std::uint32_t gMask, std::uint32_t bMask, std::uint32_t aMask) {
    Bytes b = {'D', 'D', 'S', ' '};
    Put32(b, 124);
    Put32(b, 0x1007);
    Put32(b, 8);  // height
    Put32(b, 8);  // width
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 1);
    for (int i = 0; i < 11; ++i) Put32(b, 0);
    Put32(b, 32);
    Put32(b, pfFlags);
    Put32(b, fourCC);
    Put32(b, bits);
    Put32(b, rMask);
    Put32(b, gMask);
    Put32(b, bMask);
    Put32(b, aMask);
    Put32(b, 0x1000);
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    return b;
}

Bytes DdsPlain() {
    // The masks put blue in the lowest byte and alpha in the highest; stored low byte first, a
    // pixel is therefore B, G, R, A in the file.
    Bytes b = DdsHeader(0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Rgba c = At(x, y);
            b.insert(b.end(), {c.b, c.g, c.r, c.a});
        }
    return b;
}

// Keeps the top 5, 6 and 5 bits: red becomes 0xF800, green 0x07E0, blue 0x001F and white 0xFFFF.
unsigned To565(const Rgba& c) {
    return static_cast<unsigned>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

Bytes Dxt(int kind) {
    const char* cc = kind == 1 ? "DXT1" : kind == 3 ? "DXT3" : "DXT5";
    // The four letters are packed with the first one lowest, so Put32 writes them in reading
    // order; DXT1 becomes 0x31545844.
    std::uint32_t fourCC = static_cast<std::uint32_t>(cc[0] | cc[1] << 8 | cc[2] << 16 | cc[3] << 24);
    Bytes b = DdsHeader(0x4, fourCC, 0, 0, 0, 0, 0);
    // Blocks are stored left to right and then top to bottom, which is the order of kBlocks.
    for (const Rgba& c : kBlocks) {
        if (kind == 3) {
            unsigned nibble = c.a / 17;
            // Each byte holds the alpha of two pixels, so 8 bytes cover the 16 of a block; 136
            // becomes nibble 8 and byte 0x88.
            for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(nibble | nibble << 4));
        } else if (kind == 5) {
            // Two equal end alphas followed by 48 zero index bits: index 0 selects the first end
            // value for all 16 pixels.
            b.push_back(c.a);
            b.push_back(c.a);
            for (int i = 0; i < 6; ++i) b.push_back(0);
        }
        // Both end colours equal and every index 0: the block is that colour.
        Put16(b, To565(c));
        Put16(b, To565(c));
        Put32(b, 0);
    }
    return b;
}

struct Case {
    // Also the suffix of the test name and of the file written, so it must be unique in the table
    // and hold just letters, digits and underscores.
    const char* name;
    std::function<Bytes()> make;
    bool hasAlpha;    // the picture reports an alpha channel
    // When false, the pixels must come back with alpha 255. This is separate from hasAlpha: DXT1
    // reports a channel although its blocks are written without alpha values.
    bool keepsAlpha;  // the file holds the alpha values of the blocks
    // Largest difference allowed per colour channel; alpha has to match exactly.
    int tolerance;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of a dump of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PictureTable : public ::testing::TestWithParam<Case> {};

// Goes through a real file for the whole picture, then decodes shortened copies from memory.
TEST_P(PictureTable, LoadsTheSamePixels) {
    const Case& c = GetParam();
    testing_support::TempDir dir;
    Bytes data = c.make();
    std::string path = dir.File(std::string("picture.") + c.name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);

    plat::Picture picture;
    ASSERT_TRUE(plat::LoadPictureFile(path.c_str(), &picture));
    ASSERT_EQ(picture.width, 8u);
    ASSERT_EQ(picture.height, 8u);
    EXPECT_EQ(picture.hasAlpha, c.hasAlpha);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Rgba e = At(x, y);
            // Decoded pixels are B, G, R, A with the top row first and no gaps: (5, 2) is at (2 *
            // 8 + 5) * 4 = 84, whatever order the file used.
            const std::uint8_t* p = &picture.pixels[(y * 8 + x) * 4];
            EXPECT_NEAR(p[0], e.b, c.tolerance) << x << "," << y;
            EXPECT_NEAR(p[1], e.g, c.tolerance) << x << "," << y;
            EXPECT_NEAR(p[2], e.r, c.tolerance) << x << "," << y;
            EXPECT_EQ(p[3], c.keepsAlpha ? e.a : 255) << x << "," << y;
        }

    // Damaged copies take the failure path: cut inside the picture data or its header.
    for (std::size_t keep : {data.size() / 2, data.size() - 13, std::size_t{20}, std::size_t{3}}) {
        // Dropping 13 bytes goes one past PNG's 12-byte closing chunk, so the chunk before it is
        // damaged too. Keeping 20 ends inside the 40-byte header of a bare DIB.
        Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(keep));
        plat::Picture damaged;
        EXPECT_FALSE(plat::DecodePicture(cut.data(), cut.size(), &damaged)) << "kept " << keep;
        EXPECT_TRUE(damaged.pixels.empty());
    }
}

TEST_P(PictureTable, SurvivesScrambledBytes) {
    // Damage every part of the file in turn; decoding may succeed or fail but must stay
    // inside its data (the sanitizer build checks that).
    Bytes data = GetParam().make();
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        Bytes copy = data;
        // One to four bytes are changed per round, and two of the changes may fall on the same
        // byte.
        for (int k = 0; k < 1 + round % 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            std::size_t at = (seed >> 8) % copy.size();
            seed = seed * 1103515245u + 12345u;
            copy[at] = static_cast<std::uint8_t>(seed >> 16);
        }
        plat::Picture p;
        if (plat::DecodePicture(copy.data(), copy.size(), &p)) {
            // The cast comes first so that the product is computed in size_t and does not wrap in
            // a narrower type.
            EXPECT_EQ(p.pixels.size(), static_cast<std::size_t>(p.width) * p.height * 4);
        } else {
            EXPECT_TRUE(p.pixels.empty());
        }
    }
}

// The fields after each maker are hasAlpha, keepsAlpha and tolerance. JPEG is lossy and gets a
// tolerance of 12; the others must match exactly.
INSTANTIATE_TEST_SUITE_P(
    Formats, PictureTable,
    ::testing::Values(Case{"png_rgba", [] { return Png(true); }, true, true, 0},
                      Case{"png_rgb", [] { return Png(false); }, false, false, 0},
                      Case{"jpg", [] { return Jpeg(); }, false, false, 12},
                      Case{"bmp24", [] { return Bmp(24, true); }, false, false, 0},
                      Case{"bmp32", [] { return Bmp(32, true); }, false, false, 0},
                      Case{"bmp8", [] { return Bmp(8, true); }, false, false, 0},
                      Case{"dib", [] { return Bmp(24, false); }, false, false, 0},
                      Case{"tga32", [] { return Tga(32, false, false); }, true, true, 0},
                      Case{"tga24_rle_topdown", [] { return Tga(24, true, true); }, false, false, 0},
                      Case{"tga32_rle", [] { return Tga(32, true, false); }, true, true, 0},
                      Case{"dds_argb", [] { return DdsPlain(); }, true, true, 0},
                      Case{"dds_dxt1", [] { return Dxt(1); }, true, false, 0},
                      Case{"dds_dxt3", [] { return Dxt(3); }, true, true, 0},
                      Case{"dds_dxt5", [] { return Dxt(5); }, true, true, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Picture, RefusesWhatIsNoPicture) {
    const std::uint8_t text[] = "just some text, not a picture at all";
    plat::Picture p;
    EXPECT_FALSE(plat::DecodePicture(text, sizeof text, &p));
    EXPECT_FALSE(plat::DecodePicture(nullptr, 0, &p));
    EXPECT_FALSE(plat::LoadPictureFile("/nonexistent/picture.png", &p));
    // A BMP that claims a size far beyond its data.
    Bytes bmp = Bmp(24, true);
    // Bytes 18 and 19 are the low half of the width, after the 14-byte file header and the 4-byte
    // size field. The width becomes 65535, a row of 196608 bytes, against 192 bytes of pixels.
    bmp[18] = 0xFF;
    bmp[19] = 0xFF;
    EXPECT_FALSE(plat::DecodePicture(bmp.data(), bmp.size(), &p));
}

TEST(Picture, DxtOneTransparentBlockIsBlack) {
    // First colour not above the second: three colours and transparent black at index 3.
    Bytes b = DdsHeader(0x4, 0x31545844u, 0, 0, 0, 0, 0);
    b.resize(128);
    for (int i = 0; i < 4; ++i) {
        Put16(b, 0x0000);
        Put16(b, 0xFFFF);
        // All bits set gives each of the 16 pixels index 3. Read in the four-colour mode, that
        // index would be an opaque grey near 170 instead.
        Put32(b, 0xFFFFFFFFu);
    }
    plat::Picture p;
    ASSERT_TRUE(plat::DecodePicture(b.data(), b.size(), &p));
    EXPECT_EQ(p.pixels[0], 0);
    EXPECT_EQ(p.pixels[3], 0);
}

// The picture's header made to claim 16384 x 16384 pixels (1 GiB of them decoded) while
// the data stays that of 8 x 8 pixels.
Bytes ClaimingHuge(Bytes b, const char* format) {
    const std::string f = format;
    // Writes 0x4000, which is 16384, high byte first as JPEG stores its sides.
    auto be16 = [&](std::size_t at) {
        b[at] = 0x40;
        b[at + 1] = 0;
    };
    if (f == "png") {
        // IHDR's width and height, big-endian, and the chunk's CRC over its type and data.
        for (std::size_t at : {16u, 20u}) b[at] = 0, b[at + 1] = 0, b[at + 2] = 0x40, b[at + 3] = 0;
        // The checksum is computed again so that the claimed size, not a checksum mismatch, is
        // what the decoder has to refuse.
        std::uint32_t crc = 0xFFFFFFFFu;
        // Bytes 12 to 28 are the 4 of the chunk type and the 13 of its data; the checksum follows
        // at 29, high byte first.
        for (std::size_t i = 12; i < 29; ++i) {
            crc ^= b[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    } else if (f == "jpeg") {
        // Looks for the baseline frame marker FF C0. Two marker bytes, two of length and one of
        // precision put the height at i + 5 and the width at i + 7.
        for (std::size_t i = 0; i + 8 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                be16(i + 5);
                be16(i + 7);
                break;
            }
    } else if (f == "tga") {
        // Width is at byte 12 and height at 14, low byte first, so 0x40 goes into the higher byte
        // of each.
        b[13] = b[15] = 0x40, b[12] = b[14] = 0;
    } else {  // dds: height at 12, width at 16
        b[12] = b[16] = 0, b[13] = b[17] = 0x40;
    }
    return b;
}

TEST(Picture, SizesTheDataCannotHoldAreRefusedBeforeThePixelsAreTaken) {
    const std::pair<const char*, Bytes> claims[] = {
        {"png", ClaimingHuge(Png(true), "png")},
        {"jpeg", ClaimingHuge(Jpeg(), "jpeg")},
        {"tga", ClaimingHuge(Tga(24, false, false), "tga")},
        {"tga rle", ClaimingHuge(Tga(32, true, false), "tga")},
        {"dds", ClaimingHuge(DdsPlain(), "dds")},
        {"dxt1", ClaimingHuge(Dxt(1), "dds")},
    };
    for (const auto& [name, bytes] : claims) {
        // Created after all inputs have been built, so their own memory is not part of what it
        // sees.
        testing_support::LargestAllocation largest;
        plat::Picture p;
        EXPECT_FALSE(plat::DecodePicture(bytes.data(), bytes.size(), &p)) << name;
        EXPECT_TRUE(p.pixels.empty()) << name;
        // The limit is 1 MiB, while 16384 x 16384 pixels of 4 bytes would take 1 GiB.
        EXPECT_LT(largest.Bytes(), std::size_t{1} << 20) << name;
    }
}

TEST(Picture, SidesAboveTheCallersLimitAreRefused) {
    // The texture loader passes the device's limit: an 8 x 8 picture fits 8, not 7.
    for (const Bytes& b : {Png(false), Jpeg(), Bmp(24, true), Tga(32, false, false), DdsPlain(), Dxt(5)}) {
        // The same object is used for both calls: the refused decode must also clear the pixels
        // that the successful one left in it.
        plat::Picture p;
        EXPECT_TRUE(plat::DecodePicture(b.data(), b.size(), &p, 8));
        EXPECT_FALSE(plat::DecodePicture(b.data(), b.size(), &p, 7));
        EXPECT_TRUE(p.pixels.empty());
    }
}

}  // namespace
