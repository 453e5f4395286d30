/*
 * Checks the engine's texture record against a small test device: creation and locking, fills,
 * colour effects, alpha spreading, copying, blitting, and loading TGA and GRP pictures. A texture
 * often has more pixels than the picture in it, so many tests look at the padding as well as at
 * the picture. Expected pixels are mostly ARGB values worked out by hand or by a plain second
 * calculation in the test. Loading tests write their own files to the fixture's temp folder first.
 * Tests of limits and failures set the device's fault injection before the call that must be
 * refused.
 */
#include "engine/graphics/texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/random.h"
#include "engine/resource/file_locator.h"
#include "platform/files.h"
#include "tests/common/allocation_probe.h"
#include "tests/common/grp_fixtures.h"
#include "tests/engine/graphics/graphics_test_support.h"

namespace {

// Gives each test a 64 x 64 device without a window, plus pixel access through the texture's own
// lock. The pixel helpers take the lock and release it again, so a test must not hold a lock on
// the same texture when it calls them.
class TextureTest : public testing_support::GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        ASSERT_EQ(device.Create(plat::kNoWindow, 0, 64, 64, 0), 1);
    }
    plat::GpuDevice* Gpu() { return device.Device(); }

    // Pixel (x, y) of the texture as ARGB.
    std::uint32_t At(Texture& t, std::uint32_t x, std::uint32_t y) {
        LockedRect r;
        // EXPECT is used because the ASSERT macros return without a value, which this non-void
        // function cannot do.
        EXPECT_EQ(t.Lock(&r), 1);
        // The pitch counts bytes, so the row is found on the byte pointer before the cast; x then
        // counts 4-byte pixels.
        std::uint32_t v = reinterpret_cast<std::uint32_t*>(r.bits + y * r.pitch)[x];
        t.Unlock();
        return v;
    }
    void Set(Texture& t, std::uint32_t x, std::uint32_t y, std::uint32_t argb) {
        LockedRect r;
        ASSERT_EQ(t.Lock(&r), 1);
        reinterpret_cast<std::uint32_t*>(r.bits + y * r.pitch)[x] = argb;
        t.Unlock();
    }
};

TEST_F(TextureTest, CreateRoundsUpToPowersOfTwo) {
    struct Row {
        std::uint32_t w, h, tw, th;
    };
    // Each side is rounded on its own: 600 x 450 becomes 1024 x 512. An exact power stays as it
    // is, one more doubles it (1025 to 2048), and 0 becomes 1.
    for (Row r : {Row{600, 450, 1024, 512}, Row{0, 0, 1, 1}, Row{1, 1, 1, 1}, Row{800, 600, 1024, 1024},
                  Row{1024, 1024, 1024, 1024}, Row{1025, 3, 2048, 4}}) {
        Texture t;
        ASSERT_EQ(t.Create(Gpu(), r.w, r.h, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1) << r.w;
        EXPECT_EQ(t.m_textureWidth, r.tw);
        EXPECT_EQ(t.m_textureHeight, r.th);
        // The picture keeps the size asked for, even 0 x 0; the rounding shows in the texture size
        // alone.
        EXPECT_EQ(t.m_imageWidth, r.w);
        EXPECT_EQ(t.m_imageHeight, r.h);
    }
    Texture t;
    EXPECT_EQ(t.Create(nullptr, 4, 4, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 0);
    // Set after the null-device check, so that each refusal has one cause: there the missing
    // device, here the device failing to make the texture.
    plat::GpuFaultInjection().textureCreation = true;
    EXPECT_EQ(t.Create(Gpu(), 4, 4, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 0);
    EXPECT_EQ(t.m_texture, nullptr);
}

TEST_F(TextureTest, LockingRules) {
    Texture t;
    LockedRect r;
    // Without a texture there is nothing to lock, and nothing to unlock either.
    EXPECT_EQ(t.Lock(&r), 0);
    EXPECT_EQ(t.Unlock(), 0);
    ASSERT_EQ(t.Create(Gpu(), 5, 3, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    ASSERT_EQ(t.Lock(&r), 1);
    // The picture is 5 wide but the texture 8, and a row spans the whole texture: 8 pixels of 4
    // bytes are 32 bytes. Code that steps by the picture width would drift out of its row.
    EXPECT_EQ(r.pitch, 8 * 4);
    EXPECT_EQ(t.Lock(&r), 0);
    // Pixel work refuses while the texture is locked.
    EXPECT_EQ(t.Fill(1, 2, 3, 4), 0);
    EXPECT_EQ(t.ApplyEffect(1), 0);
    std::unique_ptr<std::uint8_t[]> copy;
    EXPECT_EQ(t.CopyPixels(&copy), 0);
    // The refused second lock and the refused pixel work have not disturbed the first lock, so one
    // unlock still succeeds and the next finds nothing locked.
    EXPECT_EQ(t.Unlock(), 1);
    EXPECT_EQ(t.Unlock(), 0);
}

TEST_F(TextureTest, FillsKeepWhatTheyShould) {
    Texture t;
    // A 6 x 3 picture gets an 8 x 4 texture, so columns 6 and 7 and row 3 are padding that the
    // checks below can look at.
    ASSERT_EQ(t.Create(Gpu(), 6, 3, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    ASSERT_EQ(t.Fill(0x11, 0x22, 0x33, 0x44), 1);
    EXPECT_EQ(At(t, 7, 3), 0x44112233u);  // the whole texture, beyond the picture too
    ASSERT_EQ(t.SetAlpha(0x99), 1);
    // The colour from the fill stays and the alpha alone changes, from 0x44 to 0x99.
    EXPECT_EQ(At(t, 0, 0), 0x99112233u);
    // The rectangle reaches past the picture on every side; only the picture changes.
    ASSERT_EQ(t.FillRectRgb(0xAA, 0xBB, 0xCC, -2, 1, 100, 100), 1);
    // Row 0 lies above the rectangle, which starts at y = 1. In row 1 the picture is painted from
    // column 0 although the rectangle starts at -2, and the alpha 0x99 stays throughout.
    EXPECT_EQ(At(t, 0, 0), 0x99112233u);
    EXPECT_EQ(At(t, 0, 1), 0x99AABBCCu);
    EXPECT_EQ(At(t, 5, 2), 0x99AABBCCu);
    // These two pixels lie inside the rectangle but in the padding, so they must keep the old
    // colour.
    EXPECT_EQ(At(t, 6, 2), 0x99112233u);
    EXPECT_EQ(At(t, 0, 3), 0x99112233u);
    ASSERT_EQ(t.FillRectRgb(1, 2, 3, 10, 10, 5, 5), 1);  // wholly outside: nothing
}

TEST_F(TextureTest, ColourEffects) {
    struct Row {
        std::uint32_t effect;
        std::uint32_t before;
        std::uint32_t afterEvenRow;
        std::uint32_t afterOddRow;
    };
    // Effect 3 inverts the colours and keeps alpha: 10, 20, 60 become 245, 235, 195. Effects 10
    // and 11 change the alpha of even rows and leave odd rows alone: 0x80 falls to 0 under 10, and
    // 0x81 (129) falls to 0x40 (64) under 11.
    const Row rows[] = {
        {1, 0x4D0A143Cu, 0x4D1E1E1Eu, 0x4D1E1E1Eu},  // grey of 10, 20, 60 is 30
        {3, 0x4D0A143Cu, 0x4DF5EBC3u, 0x4DF5EBC3u},
        {10, 0x800A143Cu, 0x000A143Cu, 0x800A143Cu},
        {11, 0x810A143Cu, 0x400A143Cu, 0x810A143Cu},
        {2, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu},  // sepia of white stays white
        {7, 0x12345678u, 0x12345678u, 0x12345678u},  // not an effect
    };
    for (const Row& r : rows) {
        Texture t;
        ASSERT_EQ(t.Create(Gpu(), 3, 3, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
        // The ARGB value is taken apart into the order Fill wants: red, green, blue, then alpha.
        ASSERT_EQ(t.Fill(static_cast<std::uint8_t>(r.before >> 16), static_cast<std::uint8_t>(r.before >> 8),
                         static_cast<std::uint8_t>(r.before), static_cast<std::uint8_t>(r.before >> 24)),
                  1);
        ASSERT_EQ(t.ApplyEffect(r.effect), 1);
        for (std::uint32_t y = 0; y < 3; ++y)
            EXPECT_EQ(At(t, 1, y), y % 2 == 0 ? r.afterEvenRow : r.afterOddRow) << r.effect << " row " << y;
        // The 3 x 3 picture sits in a 4 x 4 texture, so column 3 and row 3 are padding that an
        // effect must not touch.
        EXPECT_EQ(At(t, 3, 0), r.before) << "outside the picture";
        EXPECT_EQ(At(t, 0, 3), r.before) << "outside the picture";
        // An unknown effect number is accepted without changing a pixel, and it is not recorded:
        // the field stays 0.
        EXPECT_EQ(t.m_effect, r.effect == 7 ? 0u : r.effect);
    }
}

TEST_F(TextureTest, SepiaDrawsRedThenGreenPerPixel) {
    Texture t;
    ASSERT_EQ(t.Create(Gpu(), 2, 1, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    // On black the picture adds nothing of its own, so the result shows the random part alone.
    ASSERT_EQ(t.Fill(0, 0, 0, 255), 1);
    SeedRandom(1234);
    // Two pixels take two draws each. The sequence is noted first and then replayed from the same
    // seed, so an extra draw, or green drawn before red, would shift the expected values.
    int draws[4];
    for (int& d : draws) d = NextRandom();
    SeedRandom(1234);
    ASSERT_EQ(t.ApplyEffect(2), 1);
    for (std::uint32_t x = 0; x < 2; ++x) {
        std::uint32_t p = At(t, x, 0);
        // A draw of 47 gives red 30 + 47 % 20 = 37; the next draw gives green in the same way,
        // from a base of 20.
        EXPECT_EQ((p >> 16) & 0xFF, static_cast<std::uint32_t>(30 + draws[x * 2] % 20));
        EXPECT_EQ((p >> 8) & 0xFF, static_cast<std::uint32_t>(20 + draws[x * 2 + 1] % 20));
        EXPECT_EQ(p & 0xFF, 0u);
    }
}

TEST_F(TextureTest, DilateAlphaSpreadsTheLargestAlpha) {
    Texture t;
    ASSERT_EQ(t.Create(Gpu(), 7, 6, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    ASSERT_EQ(t.Fill(0x10, 0x20, 0x30, 0), 1);
    // One pixel with alpha 0xC0 amid alpha 0, away from the edges, so that its spread by one pixel
    // in each direction can be seen whole.
    Set(t, 3, 2, 0xC0102030u);
    ASSERT_EQ(t.DilateAlpha(100, 1), 1);
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 7; ++x) {
            std::uint32_t p = At(t, x, y);
            // With radius 1 the outermost pixels have no full 3 x 3 square around them and are not
            // filtered. In this 7 x 6 picture the inner area is x 1 to 5 and y 1 to 4.
            bool band = x < 1 || y < 1 || x >= 6 || y >= 5;
            if (x == 0 && y == 5) {
                // The bottom-left pixel is a case of its own: it keeps its colour, but its alpha
                // becomes 255 although it lies in the band.
                EXPECT_EQ(p, 0xFF102030u) << "the corner pixel of the last row";
            } else if (band) {
                EXPECT_EQ(p, x == 3 && y == 2 ? 0xC0102030u : 0x00102030u) << x << "," << y;
            } else {
                bool near = x >= 2 && x <= 4 && y >= 1 && y <= 3;
                // Inner pixels turn white whether or not alpha reaches them; alpha 0xC0 appears in
                // the 3 x 3 block around (3, 2).
                EXPECT_EQ(p, near ? 0xC0FFFFFFu : 0x00FFFFFFu) << x << "," << y;
            }
        }
    // A radius too large for the picture filters nothing.
    Texture small;
    // In a 2 x 2 picture no pixel has a full 3 x 3 square around it, so the call succeeds and the
    // pixel checked below is as it was.
    ASSERT_EQ(small.Create(Gpu(), 2, 2, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    ASSERT_EQ(small.Fill(1, 2, 3, 4), 1);
    ASSERT_EQ(small.DilateAlpha(100, 1), 1);
    EXPECT_EQ(At(small, 1, 0), 0x04010203u);
    EXPECT_EQ(small.DilateAlpha(100, 0), 1);
}

// Every inner pixel takes the largest alpha of the square around it, on pictures of
// scattered alphas where the square's maximum lies anywhere in it, and on pictures whose
// alphas lie on a few rows only (a text page), with bare rows between.
TEST_F(TextureTest, DilateAlphaTakesTheMaximumOfTheWholeSquare) {
    // The 5 x 5 case with radius 2 has a single inner pixel, (2, 2). With rows 5 apart and radius
    // 1, or 7 apart and radius 2, some squares fall wholly between the filled rows and must come
    // out with alpha 0, so a maximum carried over from an earlier row would show.
    struct Case {
        std::uint32_t width, height;
        int radius;
        std::uint32_t rowStep;  // alphas on every rowStep-th row
    } cases[] = {{13, 9, 1, 1}, {13, 9, 2, 1}, {40, 6, 2, 1}, {5, 5, 2, 1}, {37, 20, 1, 5}, {37, 21, 2, 7}};
    for (const Case& c : cases) {
        Texture t;
        ASSERT_EQ(t.Create(Gpu(), c.width, c.height, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
        std::vector<std::uint8_t> alpha(c.width * c.height);
        // The seed comes from the case's width and radius, so a picture is the same on each run
        // and a failure can be repeated.
        std::uint32_t seed = 7 + c.width * 31 + static_cast<std::uint32_t>(c.radius);
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x) {
                // Unsigned arithmetic wraps by definition, so the sequence does not depend on
                // overflow behaviour.
                seed = seed * 1103515245u + 12345u;
                const bool row = y % c.rowStep == 0;
                const std::uint8_t a =
                    row && (seed >> 16) % 5 == 0 ? static_cast<std::uint8_t>(seed >> 8) : 0;
                // The alphas are kept beside the texture because the filter overwrites them there,
                // and the expected maximum must come from the values before it.
                alpha[y * c.width + x] = a;
                Set(t, x, y, static_cast<std::uint32_t>(a) << 24 | 0x123456u);
            }
        ASSERT_EQ(t.DilateAlpha(100, c.radius), 1);
        const auto r = static_cast<std::uint32_t>(c.radius);
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x) {
                std::uint32_t want = static_cast<std::uint32_t>(alpha[y * c.width + x]) << 24 | 0x123456u;
                // Testing x >= r first keeps x - r below from wrapping round in unsigned
                // arithmetic. For 13 x 9 and radius 2 the inner area is x 2 to 10 and y 2 to 6.
                if (x >= r && y >= r && x + r < c.width && y + r < c.height) {
                    std::uint8_t best = 0;
                    for (std::uint32_t yy = y - r; yy <= y + r; ++yy)
                        for (std::uint32_t xx = x - r; xx <= x + r; ++xx)
                            best = std::max(best, alpha[yy * c.width + xx]);
                    // An inner pixel loses the colour 0x123456 for white; a pixel in the band
                    // keeps both colour and alpha.
                    want = static_cast<std::uint32_t>(best) << 24 | 0xFFFFFFu;
                } else if (x == 0 && y == c.height - 1) {
                    want |= 0xFF000000u;
                }
                EXPECT_EQ(At(t, x, y), want)
                    << c.width << "x" << c.height << " r" << c.radius << " at " << x << "," << y;
            }
    }
}

TEST_F(TextureTest, CopiesAndSamples) {
    Texture t;
    ASSERT_EQ(t.Create(Gpu(), 3, 2, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    // Each pixel's blue byte names its place: row in the high digit, column in the low one, so
    // 0x11 is (1, 1).
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) Set(t, x, y, 0x80000000u | (y * 16 + x));
    std::unique_ptr<std::uint8_t[]> copy;
    ASSERT_EQ(t.CopyPixels(&copy), 1);
    const auto* packed = reinterpret_cast<const std::uint32_t*>(copy.get());
    // The copy holds the picture without the texture's padding: row 1 starts at index 3, although
    // the texture is 4 wide. Index 4 is thus (1, 1), which is 0x11.
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(packed[i], 0x80000000u | ((i / 3) * 16 + i % 3));

    std::uint8_t grid[2 * 2 * 3];
    // A sample is three bytes, blue first, so the samples start at 0, 3, 6 and 9. The 3 x 2
    // picture divided by 2 gives steps of 1, and column 2 is not sampled.
    ASSERT_EQ(t.SampleGrid(grid, 2, 2), 1);  // steps 1 and 1
    EXPECT_EQ(grid[0], 0x00);
    EXPECT_EQ(grid[3], 0x01);
    EXPECT_EQ(grid[6], 0x10);
    EXPECT_EQ(grid[9], 0x11);
    std::uint8_t one[3];
    ASSERT_EQ(t.SampleGrid(one, 0, -1), 1);  // counts below 1 count as 1
    EXPECT_EQ(one[0], 0x00);

    std::unique_ptr<std::uint8_t[]> scaled;
    // Twice as wide gives 6 x 2: each pixel is repeated, and index 6 starts the second row.
    ASSERT_EQ(t.CopyScaled(&scaled, 2.0f, 1.0f, Gpu()->MaxTextureSize()), 1);
    const auto* s = reinterpret_cast<const std::uint32_t*>(scaled.get());
    const std::uint32_t wide[6] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i] & 0xFF, wide[i]);
    EXPECT_EQ(s[6] & 0xFF, 0x10u);
    EXPECT_EQ(s[0] >> 24, 0x80u);
    // The new size is rounded down: 3 x 0.5 = 1.5 gives 1, and 2 x 0.5 gives 1.
    ASSERT_EQ(t.CopyScaled(&scaled, 0.5f, 0.5f, Gpu()->MaxTextureSize()), 1);  // 1 x 1
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(scaled.get())[0] & 0xFF, 0u);
    // 3 x 0.1 = 0.3 rounds down to a width of 0, which is refused.
    EXPECT_EQ(t.CopyScaled(&scaled, 0.1f, 1.0f, Gpu()->MaxTextureSize()), 0);  // no pixel left
}

TEST_F(TextureTest, BlitFormats) {
    Texture t;
    ASSERT_EQ(t.Create(Gpu(), 4, 2, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    // Each reset gives the whole texture 0x07C86400. The odd alpha 7 shows whether a blit wrote
    // alpha or left it.
    auto reset = [&] { ASSERT_EQ(t.Fill(200, 100, 0, 7), 1); };
    // Format 32: a = 0 keeps, 255 copies, others blend by floor((s - d) x a / 256); alpha 255.
    struct Blend {
        std::uint8_t a;
        std::uint32_t expected;
    };
    // For a = 128, red goes from 200 towards 100 by -50 to 150 (0x96), green from 100 to 150, and
    // blue from 0 to 127 (0x7F). For a = 1, red shows the floor: -100 / 256 becomes -1, giving 199
    // (0xC7), where rounding towards zero would leave 200.
    for (Blend b :
         {Blend{0, 0x07C86400u}, Blend{255, 0xFF64C8FFu}, Blend{128, 0xFF96967Fu}, Blend{1, 0xFFC76400u}}) {
        reset();
        const std::uint8_t src[4] = {255, 200, 100, b.a};  // blue, green, red, alpha
        ASSERT_EQ(t.Blit(1, 1, 0, 0, 1, 1, src, 1, 32), 1);
        EXPECT_EQ(At(t, 1, 1), b.expected) << int(b.a);
        EXPECT_EQ(At(t, 0, 1), 0x07C86400u);
    }
    // Format 24 (and 3): alpha 255 from a source rectangle at (srcX, srcY).
    reset();
    const std::uint8_t rgb[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The source pixel (1, 1) in rows of 2 starts at byte (1 x 2 + 1) x 3 = 9, so blue, green and
    // red are 10, 11 and 12.
    ASSERT_EQ(t.Blit(0, 0, 1, 1, 1, 1, rgb, 2, 24), 1);
    EXPECT_EQ(At(t, 0, 0), 0xFF0C0B0Au);
    ASSERT_EQ(t.Blit(3, 0, 0, 0, 1, 1, rgb, 2, 3), 1);
    EXPECT_EQ(At(t, 3, 0), 0xFF030201u);
    // Format 132 copies alpha; format 4 copies whole rows of srcWidth pixels.
    const std::uint32_t px[4] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0x01020304u};
    // The source alpha 0x55 arrives as it is: this format neither blends nor forces 255.
    ASSERT_EQ(t.Blit(0, 1, 1, 0, 1, 1, reinterpret_cast<const std::uint8_t*>(px), 4, 132), 1);
    EXPECT_EQ(At(t, 0, 1), 0x55667788u);
    // The second source row starts after 2 pixels, so px[2] lands at (0, 1), over the pixel
    // written just before.
    ASSERT_EQ(t.BlitWhole(0, 0, 2, 2, reinterpret_cast<const std::uint8_t*>(px), 4), 1);
    EXPECT_EQ(At(t, 1, 0), 0x55667788u);
    EXPECT_EQ(At(t, 0, 1), 0x99AABBCCu);
    // Any other format leaves the texture alone; blits reaching past it are clipped.
    reset();
    // An unknown format still reports success; that nothing was drawn shows only in the pixels.
    EXPECT_EQ(t.Blit(0, 0, 0, 0, 1, 1, rgb, 1, 5), 1);
    EXPECT_EQ(At(t, 0, 0), 0x07C86400u);
    std::vector<std::uint8_t> big(8 * 8 * 4, 0xFF);
    // The first of these blits starts above and to the left of the 4 x 2 texture and also runs
    // past its far edges; the second has 2 x 1 pixels left to write. Both count as success.
    EXPECT_EQ(t.Blit(-2, -1, 0, 0, 8, 8, big.data(), 8, 132), 1);
    EXPECT_EQ(t.Blit(2, 1, 0, 0, 8, 8, big.data(), 8, 4), 1);
    EXPECT_EQ(At(t, 3, 1), 0xFFFFFFFFu);
    EXPECT_EQ(t.Blit(0, 0, 0, 0, 1, 1, nullptr, 1, 32), 0);
}

// Returns void because ASSERT_NE needs it. A failed assertion leaves this helper but not the
// calling test, which goes on and records the failure.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    // Binary mode matters: in text mode some platforms would turn a 0x0A byte into two.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// A 3 x 2 top-down 24-bit TGA: pixel (x, y) has blue x, green y, red 9.
std::vector<std::uint8_t> SmallTga() {
    std::vector<std::uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            b.insert(b.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9});
    return b;
}

TEST_F(TextureTest, LoadTakesThePicturesOwnSize) {
    WriteFile(temp->File("pic.TGA"), SmallTga());
    Texture t;
    // The offset 12345 lies far beyond this 36-byte file, yet the load succeeds: a loose picture
    // is read from its start. The capitals in the extension do not matter either.
    ASSERT_EQ(t.Load(Gpu(), temp->File("pic.TGA").c_str(), 12345, plat::GPU_POOL_MANAGED), 1);
    EXPECT_EQ(t.m_imageWidth, 3u);
    // Unlike Create, loading a loose picture does not round up: the texture is 3 x 2, without
    // padding.
    EXPECT_EQ(t.m_textureWidth, 3u);
    EXPECT_EQ(t.m_imageHeight, 2u);
    EXPECT_EQ(t.m_textureHeight, 2u);
    // Pixel (2, 1) has blue 2, green 1 and red 9; the file has no alpha, so it becomes 255.
    EXPECT_EQ(At(t, 2, 1), 0xFF090102u);

    // A damaged picture fails and leaves the record empty.
    std::vector<std::uint8_t> cut = SmallTga();
    // Four bytes less means that the last pixel and one byte of the pixel before it are missing,
    // while the header still claims 3 x 2.
    cut.resize(cut.size() - 4);
    WriteFile(temp->File("cut.tga"), cut);
    // The same record still holds the good picture from above, so this also shows that a failed
    // load does not leave the old one in place.
    EXPECT_EQ(t.Load(Gpu(), temp->File("cut.tga").c_str(), 0, plat::GPU_POOL_MANAGED), 0);
    EXPECT_EQ(t.m_texture, nullptr);
    EXPECT_EQ(t.m_imageWidth, 0u);
    EXPECT_EQ(t.Load(Gpu(), temp->File("missing.png").c_str(), 0, plat::GPU_POOL_MANAGED), 0);
    // Other names go to the GRP road, which wants ".grp" or ".pac"; short names have no extension.
    EXPECT_EQ(t.Load(Gpu(), temp->File("pic.txt").c_str(), 0, plat::GPU_POOL_MANAGED), 0);
    EXPECT_EQ(t.LoadGrp(Gpu(), "a.b", 0), 0);
    EXPECT_EQ(t.LoadGrp(Gpu(), "grp", 0), 0);
}

}  // namespace

namespace {

TEST_F(TextureTest, LoadsAPictureFoundByName) {
    // The fixture's temp folder is the game folder: "chr/%s.tga" is a loose character picture.
    ASSERT_TRUE(plat::Files().MakeDirectory("chr"));
    // The folder has to be made first, since fopen does not create folders.
    WriteFile(temp->File("chr/face.tga"), SmallTga());
    FileLocator locator;
    ASSERT_EQ(locator.Find("face", RES_CHARACTER, 0), 1u);
    Texture t;
    // The locator's path and offset go straight into Load, the way the two are meant to be joined.
    ASSERT_EQ(t.Load(Gpu(), locator.m_resultPath, locator.m_resultOffset, plat::GPU_POOL_MANAGED), 1);
    EXPECT_EQ(t.m_imageWidth, 3u);
    EXPECT_EQ(At(t, 1, 1), 0xFF090101u);
}

}  // namespace

namespace {

TEST_F(TextureTest, LoadGrpClearsByDepthAndDecodesAtTheOffset) {
    // Content only in columns 1-3 of the bottom two rows: the rest shows the clear value.
    grptool::Picture picture = testing_support::GeneratedPicture(5, 3);
    for (std::uint16_t bpp : {32, 24}) {
        grptool::EncodeOptions o;
        o.bitsPerPixel = bpp;
        o.hasRect = true;
        // Right and bottom are exclusive: 1 to 4 covers columns 1, 2 and 3. The rows count from
        // the bottom of the picture.
        o.left = 1, o.right = 4, o.top = 0, o.bottom = 2;
        std::vector<std::uint8_t> grp = testing_support::EncodeOrDie(picture, o);
        ASSERT_FALSE(grp.empty());
        // The picture sits at an offset inside a larger file, as in an archive.
        std::vector<std::uint8_t> file(40 + grp.size() + 16, 0xAB);
        std::copy(grp.begin(), grp.end(), file.begin() + 40);
        // The bytes around the picture are 0xAB, not zeros, so reading from a wrong place would
        // not pass for blank data. The mixed-case extension must be recognised too.
        WriteFile(temp->File("pics.PaC"), file);
        Texture t;
        ASSERT_EQ(t.Load(Gpu(), temp->File("pics.PaC").c_str(), 40, plat::GPU_POOL_MANAGED), 1);
        EXPECT_EQ(t.m_imageWidth, 5u);
        EXPECT_EQ(t.m_imageHeight, 3u);
        EXPECT_EQ(t.m_textureWidth, 8u);
        EXPECT_EQ(t.m_textureHeight, 4u);
        std::vector<std::uint32_t> expected = testing_support::ExpectedTexture(picture, o, 8, 4);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                EXPECT_EQ(At(t, x, y), expected[y * 8 + x]) << bpp << " " << x << "," << y;
        // Pixel (7, 3) is padding outside the 5 x 3 picture and shows the clear value alone:
        // transparent black for 32 bits, opaque white for 24.
        EXPECT_EQ(At(t, 7, 3), bpp == 32 ? 0x00000000u : 0xFFFFFFFFu);

        // Cut short or with a damaged plane, the picture fails and leaves the record empty.
        std::vector<std::uint8_t> cut(grp.begin(), grp.end() - 3);
        WriteFile(temp->File("cut.grp"), cut);
        EXPECT_EQ(t.LoadGrp(Gpu(), temp->File("cut.grp").c_str(), 0), 0);
        EXPECT_EQ(t.m_texture, nullptr);
        std::vector<std::uint8_t> bad = grp;
        // The sizes follow the 32-byte header. Filled with 0xFF they claim far more data than the
        // file holds.
        for (std::size_t i = 32; i < 40 && i < bad.size(); ++i) bad[i] = 0xFF;  // the first plane's sizes
        WriteFile(temp->File("bad.grp"), bad);
        EXPECT_EQ(t.LoadGrp(Gpu(), temp->File("bad.grp").c_str(), 0), 0);
        EXPECT_EQ(t.m_imageWidth, 0u);
    }
    Texture t;
    // The picture starts at 40, so a load from offset 90 begins in the wrong place and must fail.
    EXPECT_EQ(t.LoadGrp(Gpu(), temp->File("pics.PaC").c_str(), 90), 0);
    EXPECT_EQ(t.LoadGrp(Gpu(), temp->File("missing.grp").c_str(), 0), 0);
}

}  // namespace

namespace {

// A bare GRP header of type 1 whose content rectangle is the whole picture, with no
// plane bytes at all.
std::vector<std::uint8_t> BareGrpHeader(std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> b(32, 0);
    // Stores the low byte first: 4096, which is 0x1000, becomes 0x00, 0x10.
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    b[1] = 1;
    put16(2, width);
    put16(4, height);
    put16(6, 32);
    put16(10, width);
    put16(14, height);
    return b;
}

TEST_F(TextureTest, GrpSizesAreCheckedBeforeTheTextureTakesMemory) {
    // 16384 x 16384 is beyond the device; 4096 x 4096 fits it but not 32 bytes of data.
    for (std::uint16_t side : {16384, 4096}) {
        WriteFile(temp->File("claim.grp"), BareGrpHeader(side, side));
        testing_support::LargestAllocation largest;
        Texture t;
        EXPECT_EQ(t.LoadGrp(Gpu(), temp->File("claim.grp").c_str(), 0), 0) << side;
        EXPECT_EQ(t.m_texture, nullptr);
        // The limit is 1 MiB. At 4 bytes a pixel, 4096 x 4096 would take 64 MiB and 16384 x 16384
        // a whole GiB, so passing means the header was refused before such a buffer was asked for.
        EXPECT_LT(largest.Bytes(), std::size_t{1} << 20) << side;
    }
    // An empty content rectangle needs no data: the picture is its clear colour.
    std::vector<std::uint8_t> blank = BareGrpHeader(300, 20);
    // Setting the far edges to 0 empties the rectangle while the picture stays 300 x 20. This
    // separates a file that lacks its data from one that needs none.
    blank[10] = blank[11] = blank[14] = blank[15] = 0;
    WriteFile(temp->File("blank.grp"), blank);
    Texture t;
    ASSERT_EQ(t.LoadGrp(Gpu(), temp->File("blank.grp").c_str(), 0), 1);
    EXPECT_EQ(At(t, 299, 19), 0u);
}

TEST_F(TextureTest, PicturesBeyondTheDeviceLimitAreRefused) {
    plat::GpuFaultInjection().maxTextureSize = 256;
    ASSERT_EQ(Gpu()->MaxTextureSize(), 256u);
    // The two widths stand on either side of the limit: exactly 256 is still allowed.
    for (std::uint32_t width : {256u, 257u}) {
        const bool fits = width == 256;
        // GRP pictures take power-of-two textures: 257 wide would need 512.
        grptool::EncodeOptions o;
        o.bitsPerPixel = 32;
        WriteFile(temp->File("wide.grp"),
                  testing_support::EncodeOrDie(testing_support::GeneratedPicture(width, 2), o));
        Texture t;
        EXPECT_EQ(t.LoadGrp(Gpu(), temp->File("wide.grp").c_str(), 0), fits ? 1 : 0) << width;
        // Loose pictures take their own size.
        std::vector<std::uint8_t> tga = {0,
                                         0,
                                         2,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         static_cast<std::uint8_t>(width),
                                         static_cast<std::uint8_t>(width >> 8),
                                         1,
                                         0,
                                         24,
                                         0x20};
        // One row of pixels at 3 bytes each completes the file, so 257 can be refused for its
        // width alone and not for missing data.
        tga.resize(tga.size() + width * 3, 0x40);
        WriteFile(temp->File("wide.tga"), tga);
        EXPECT_EQ(t.Load(Gpu(), temp->File("wide.tga").c_str(), 0, plat::GPU_POOL_MANAGED), fits ? 1 : 0)
            << width;
    }
}

// A scale from the scene may be anything: a copy larger than any texture the device makes
// is refused before it takes memory (a 4 x 4 picture at 16384 times would take 16 GiB).
TEST_F(TextureTest, ScaledCopiesPastTheDeviceLimitAreRefused) {
    plat::GpuFaultInjection().maxTextureSize = 256;
    Texture t;
    ASSERT_EQ(t.Create(Gpu(), 4, 4, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    ASSERT_EQ(t.Fill(1, 2, 3, 4), 1);
    // 4 x 64 = 256 just fits, while 4 x 64.25 = 257 is one too many, tried on each axis by itself.
    // With 1e30 the size does not fit an integer, and converting such a float is undefined in C++,
    // so the limit has to be compared before the conversion.
    const struct {
        float scaleX, scaleY;
        int result;
    } cases[] = {
        {64.0f, 64.0f, 1}, {64.25f, 1.0f, 0}, {1.0f, 64.25f, 0}, {16384.0f, 16384.0f, 0}, {1.0f, 1e30f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleX << " x " << c.scaleY);
        std::unique_ptr<std::uint8_t[]> scaled;
        testing_support::LargestAllocation largest;
        EXPECT_EQ(t.CopyScaled(&scaled, c.scaleX, c.scaleY, Gpu()->MaxTextureSize()), c.result);
        // A refused copy hands back no buffer, so the pointer and the result must agree.
        EXPECT_EQ(scaled != nullptr, c.result == 1);
        // 256 x 256 pixels of 4 bytes are exactly what the one accepted case needs, so the bound
        // allows that copy and nothing larger.
        EXPECT_LE(largest.Bytes(), std::size_t{256} * 256 * 4);
    }
}

}  // namespace
