/*
 * Checks how Bitmap turns pixel buffers into BMP data and back, through files in a temporary
 * directory and through byte vectors. The usual path is to allocate a bitmap, paint it with Fill
 * so that a pixel's bytes tell its column and row, save it, and compare the raw bytes or a bitmap
 * loaded from them. Further tests cover buffer reuse, refused saves and loads, 32-bit pixels and
 * an attached buffer. The last test damages a valid encoding in one place at a time and expects
 * the load to refuse it.
 */
#include "engine/graphics/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/common/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::string& path) {
    Bytes b;
    plat::ReadFileBytes(path.c_str(), 0, 0, &b);
    return b;
}

// Writes the low byte first, the order BMP headers use: 54 at offset 10 becomes 54, 0, 0, 0. The
// range is not checked, so at + 3 must lie inside the vector.
void Set32(Bytes* b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Fills a 24-bit bitmap: row r, column c holds blue c, green r, red 0x80 + r.
void Fill(Bitmap* b) {
    for (std::uint32_t r = 0; r < b->Height(); ++r)
        for (std::uint32_t c = 0; c < b->Width(); ++c) {
            std::uint8_t* p = b->Row(r) + 3 * c;
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(r);
            p[2] = static_cast<std::uint8_t>(0x80 + r);
        }
}

TEST(Bitmap, TenByTwoRoundTripWithGoldenHeader) {
    testing_support::TempDir dir;
    Bitmap b;
    ASSERT_EQ(b.Allocate(10, 2, Bitmap::KIND_OWNED_24), 1);
    EXPECT_EQ(b.BitsPerPixel(), 24);
    // Rows in memory are packed, 10 * 3 = 30 bytes; only the file pads them to a multiple of four.
    EXPECT_EQ(b.Stride(), 30u);
    EXPECT_EQ(b.PixelCount(), 20u);
    EXPECT_EQ(b.ByteSize(), 60u);
    Fill(&b);
    const std::string path = dir.File("ten.bmp");
    ASSERT_EQ(b.SaveBmp(path.c_str(), 0, 0, 10, 2, 0), 1);

    const Bytes file = ReadAll(path);
    // 54 header bytes plus two rows of 32 make 118, which is also the size field in the header
    // below. Asserting it first keeps the fixed offsets that follow in range.
    ASSERT_EQ(file.size(), 118u);
    const Bytes header = {
        'B', 'M', 118, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40, 0, 0, 0, 10, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,  // size, width, height, planes, bits
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);
    // Rows of 32 bytes: 30 pixel bytes and 2 zero bytes; without flip memory order.
    EXPECT_EQ(file[54 + 30], 0);
    EXPECT_EQ(file[54 + 31], 0);
    EXPECT_EQ(file[54 + 32 + 1], 1) << "second stored row is memory row 1";

    Bitmap back;
    ASSERT_EQ(back.LoadBmp(path.c_str(), 0), 1);
    ASSERT_EQ(back.Width(), 10u);
    ASSERT_EQ(back.Height(), 2u);
    for (std::uint32_t r = 0; r < 2; ++r)
        EXPECT_EQ(Bytes(back.Row(r), back.Row(r) + 30), Bytes(b.Row(r), b.Row(r) + 30)) << r;
}

TEST(Bitmap, FlipRule) {
    testing_support::TempDir dir;
    Bitmap b;
    ASSERT_EQ(b.Allocate(3, 4, Bitmap::KIND_OWNED_24), 1);
    Fill(&b);
    const std::string path = dir.File("flip.bmp");
    ASSERT_EQ(b.SaveBmp(path.c_str(), 0, 0, 3, 4, 1), 1);
    const Bytes file = ReadAll(path);
    // Flip writes the last memory row first: the file is bottom-up of a top-down buffer.
    EXPECT_EQ(file[54 + 1], 3);

    Bitmap plain, flipped;
    // The file holds rows 3, 2, 1, 0. A plain load therefore puts row 3 first, while a load with
    // flip undoes the flip of the save and gives back rows 0 to 3.
    ASSERT_EQ(plain.LoadBmp(path.c_str(), 0), 1);
    ASSERT_EQ(flipped.LoadBmp(path.c_str(), 1), 1);
    EXPECT_EQ(plain.Row(0)[1], 3) << "without flip memory keeps the file's order";
    for (std::uint32_t r = 0; r < 4; ++r) EXPECT_EQ(flipped.Row(r)[1], r) << "with flip the first file row is last";
}

TEST(Bitmap, ThumbnailSizeAndBufferReuse) {
    testing_support::TempDir dir;
    Bitmap b;
    ASSERT_EQ(b.Allocate(160, 120, Bitmap::KIND_OWNED_24), 1);
    const std::string a = dir.File("a.bmp"), c = dir.File("c.bmp"), small = dir.File("small.bmp");
    ASSERT_EQ(b.SaveBmp(a.c_str(), 0, 0, 160, 120, 1), 1);
    ASSERT_EQ(b.SaveBmp(c.c_str(), 0, 0, 160, 120, 1), 1);
    // 160 * 3 = 480 bytes is already a multiple of four, so no padding is added: 54 + 480 * 120 =
    // 57654.
    EXPECT_EQ(ReadAll(a).size(), 57654u);
    Bitmap s;
    ASSERT_EQ(s.Allocate(7, 5, Bitmap::KIND_OWNED_24), 1);
    ASSERT_EQ(s.SaveBmp(small.c_str(), 0, 0, 7, 5, 1), 1);

    Bitmap loaded;
    ASSERT_EQ(loaded.LoadBmp(a.c_str(), 1), 1);
    std::uint8_t* first = loaded.Pixels();
    ASSERT_EQ(loaded.LoadBmp(c.c_str(), 1), 1);
    EXPECT_EQ(loaded.Pixels(), first) << "same size reuses the buffer";
    ASSERT_EQ(loaded.LoadBmp(small.c_str(), 1), 1);
    EXPECT_EQ(loaded.Width(), 7u);
    EXPECT_EQ(loaded.Height(), 5u);
}

TEST(Bitmap, EmptyAndFailedSaves) {
    testing_support::TempDir dir;
    Bitmap b;
    const std::string path = dir.File("never.bmp");
    EXPECT_EQ(b.SaveBmp(path.c_str(), 0, 0, 10, 10, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(b.Allocate(4, 4, Bitmap::KIND_OWNED_24), 1);
    EXPECT_EQ(b.SaveBmp(dir.File("no/such/folder.bmp").c_str(), 0, 0, 4, 4, 1), 0);
    EXPECT_EQ(b.LoadBmp(dir.File("missing.bmp").c_str(), 1), 0);
    EXPECT_EQ(b.Width(), 4u) << "a failed load leaves the bitmap as it was";
    b.Free();
    EXPECT_EQ(b.Kind(), Bitmap::KIND_EMPTY);
    EXPECT_EQ(b.Pixels(), nullptr);
}

TEST(Bitmap, ThirtyTwoBitBitmaps) {
    testing_support::TempDir dir;
    Bitmap b;
    ASSERT_EQ(b.Allocate(3, 2, Bitmap::KIND_OWNED_32), 1);
    EXPECT_EQ(b.BitsPerPixel(), 32);
    EXPECT_EQ(b.Stride(), 12u);
    for (std::uint32_t i = 0; i < 24; ++i) b.Pixels()[i] = static_cast<std::uint8_t>(i);
    // Saved as 24 bits: alpha is dropped.
    const std::string path = dir.File("wide.bmp");
    ASSERT_EQ(b.SaveBmp(path.c_str(), 0, 0, 3, 2, 0), 1);
    const Bytes file = ReadAll(path);
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    // The source bytes count up from 0, so the alpha bytes of the first row are 3, 7 and 11, and
    // exactly these are absent here.
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 63), (Bytes{0, 1, 2, 4, 5, 6, 8, 9, 10}));

    // A 32-bit file loads into a 32-bit bitmap.
    Bytes file32(54 + 8, 0);
    file32[0] = 'B', file32[1] = 'M';
    // The offsets set here are pixel start (10), header size (14), width (18) and height (22).
    // Fields left at zero, such as the plane count at 26, do not stop the load.
    Set32(&file32, 10, 54);
    Set32(&file32, 14, 40);
    Set32(&file32, 18, 2);
    Set32(&file32, 22, 1);
    file32[28] = 32;
    for (int i = 0; i < 8; ++i) file32[54 + i] = static_cast<std::uint8_t>(0xA0 + i);
    Bitmap c;
    ASSERT_EQ(c.LoadBmpBytes(file32, 0), 1);
    EXPECT_EQ(c.Kind(), Bitmap::KIND_OWNED_32);
    EXPECT_EQ(Bytes(c.Pixels(), c.Pixels() + 8), Bytes(file32.begin() + 54, file32.end()));
}

TEST(Bitmap, AttachedBuffer) {
    Bitmap b;
    b.SetFormat(Bitmap::FORMAT_32, Bitmap::KIND_ATTACHED_32, 2, 2);
    // 2 * 2 pixels of 4 bytes need 16 bytes. The bitmap takes the array over, so the test must not
    // delete it.
    b.SetPixels(new std::uint8_t[16]());
    EXPECT_EQ(b.Stride(), 8u);
    EXPECT_EQ(b.Kind(), Bitmap::KIND_ATTACHED_32);
    // Released by Free (and the destructor) without a leak under the sanitizer.
}

TEST(BmpBadInput, HeadersThatDisagreeWithTheFile) {
    Bitmap good;
    ASSERT_EQ(good.Allocate(5, 3, Bitmap::KIND_OWNED_24), 1);
    Bytes valid;
    ASSERT_TRUE(good.EncodeBmp(0, 0, 5, 3, 1, &valid));
    // A case patches the field at `at` or cuts the file to `keep` bytes; zero turns that step off.
    // The valid file has 54 + 3 * 16 = 102 bytes, so a height of 4 would need 118. The low 16 bits
    // of 0x10001 are 1, a height that would pass if only those bits were looked at.
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        std::size_t keep;  // bytes of the file kept
    } cases[] = {
        {"negative height", 22, 0xFFFFFFFDu, 0},
        {"huge height", 22, 0x7FFFFFFFu, 0},
        {"height past 16 bits", 22, 0x10001u, 0},
        {"zero width", 18, 0, 0},
        {"negative width", 18, 0xFFFFFFFBu, 0},
        {"rows past the end", 22, 4, 0},
        {"pixel offset past the end", 10, 0xFFFFFFF0u, 0},
        {"palette bit count", 28, 8, 0},
        {"short file", 0, 'B' | 'M' << 8, valid.size() - 1},
        {"header only", 0, 'B' | 'M' << 8, 54},
        {"shorter than the header", 0, 'B' | 'M' << 8, 40},
    };
    for (const Case& c : cases) {
        Bytes file = valid;
        if (c.at == 28) {
            // The bit count is a 16-bit field, so Set32 here would also overwrite the two bytes of
            // the field after it.
            file[28] = static_cast<std::uint8_t>(c.value);
        } else if (c.at != 0) {
            Set32(&file, c.at, c.value);
        }
        if (c.keep) file.resize(c.keep);
        Bitmap b;
        EXPECT_EQ(b.LoadBmpBytes(file, 1), 0) << c.name;
        EXPECT_EQ(b.Kind(), Bitmap::KIND_EMPTY) << c.name;
    }
    // The untouched bytes must load, which shows that the refusals above come from the damage and
    // not from the base file.
    Bitmap ok;
    EXPECT_EQ(ok.LoadBmpBytes(valid, 1), 1);
}

}  // namespace
