// Text rendered with the installed Japanese face (IPA Gothic in CI).
#include "engine/graphics/text_texture.h"

#include <vector>

#include "platform/font.h"
#include "tests/engine/graphics/graphics_test_support.h"

namespace {

using testing_support::Sjis;

constexpr plat::WindowHandle kWindow = 7;  // any window: fonts need no real one here

class TextTextureTest : public testing_support::GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        ASSERT_EQ(device.Create(plat::kNoWindow, 0, 64, 64, 0), 1);
    }
    // Renders text into a fresh 128 x 64 texture and returns its pixels.
    std::vector<std::uint32_t> Render(int x, int y, const std::string& text, int size = 24) {
        TextTexture t;
        EXPECT_EQ(t.Create(device.Device(), 128, 64, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
        EXPECT_EQ(t.Setup(kWindow, Sjis("ＭＳ ゴシック").c_str(), size, 0, 0), 1);
        t.SetColor(0x12, 0x34, 0x56);
        EXPECT_EQ(t.DrawText(x, y, text.c_str()), 1);
        std::vector<std::uint32_t> out(128 * 64);
        LockedRect r;
        EXPECT_EQ(t.Lock(&r), 1);
        for (int row = 0; row < 64; ++row)
            for (int col = 0; col < 128; ++col)
                out[row * 128 + col] = reinterpret_cast<std::uint32_t*>(r.bits + row * r.pitch)[col];
        t.Unlock();
        return out;
    }
    // Pixels of b that a does not have.
    static std::vector<std::uint32_t> Without(std::vector<std::uint32_t> b,
                                              const std::vector<std::uint32_t>& a) {
        for (std::size_t i = 0; i < b.size(); ++i)
            if (b[i] == a[i]) b[i] = 0;
        return b;
    }
};

TEST_F(TextTextureTest, SettingsAndDefaults) {
    TextTexture t;
    EXPECT_EQ(std::string(t.m_face), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(t.m_size, 24u);
    EXPECT_EQ(t.m_red, 255);
    EXPECT_EQ(t.Setup(plat::kNoWindow, "x", 10, 0, 0), 0);
    EXPECT_EQ(t.Setup(kWindow, "", 10, 0, 0), 0);
    EXPECT_EQ(t.Setup(kWindow, nullptr, 10, 0, 0), 0);
    EXPECT_EQ(t.Setup(kWindow, Sjis("ＭＳ 明朝").c_str(), 0, 3, 700), 1);
    EXPECT_EQ(t.m_size, 1u);
    EXPECT_EQ(t.SetFace(""), 0);
    EXPECT_EQ(std::string(t.m_face), Sjis("ＭＳ 明朝"));
    // A face name longer than the field is cut to 63 bytes.
    std::string longName(100, 'a');
    EXPECT_EQ(t.SetFace(longName.c_str()), 1);
    EXPECT_EQ(std::string(t.m_face), std::string(63, 'a'));
    // Without a texture, or without a window, nothing is drawn.
    EXPECT_EQ(t.DrawText(0, 0, "A"), 0);
    t.Release();
    EXPECT_EQ(t.m_window, plat::kNoWindow);
    EXPECT_EQ(t.DrawText(0, 0, "A"), 0);
}

TEST_F(TextTextureTest, GlyphsLandWhereTheMetricsSay) {
    std::vector<std::uint32_t> a = Render(5, 3, "A");
    auto font = plat::CreateFont(24, 0, Sjis("ＭＳ ゴシック").c_str());
    ASSERT_NE(font, nullptr);
    plat::GlyphMetrics m;
    std::uint32_t needed = font->GlyphGray8('A', &m, nullptr, 0);
    std::vector<std::uint8_t> bits(needed);
    font->GlyphGray8('A', &m, bits.data(), needed);
    std::uint32_t pitch = (m.blackBoxX + 3) & ~3u;
    // Top row at y + (size - size / 8) - originY, column at x + originX; grey g gives
    // alpha 4g - 1 (255 for 64) over the text colour, and 0 leaves the pixel alone.
    int top = 3 + (24 - 3) - m.originY, left = 5 + m.originX;
    int inked = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            int gx = x - left, gy = y - top;
            std::uint32_t g = 0;
            if (gx >= 0 && gy >= 0 && gx < static_cast<int>(m.blackBoxX) &&
                gy < static_cast<int>(m.blackBoxY))
                g = bits[gy * pitch + gx];
            std::uint32_t expected = g == 0 ? 0u : (g >= 64 ? 255u : 4 * g - 1) << 24 | 0x123456u;
            EXPECT_EQ(a[y * 128 + x], expected) << x << "," << y;
            if (g) ++inked;
        }
    EXPECT_GT(inked, 20);
}

TEST_F(TextTextureTest, PenAdvancesByCode) {
    // At size 24 the pen moves 12 after an ASCII character and 24 after a double-byte one:
    // the second glyph of a pair is the glyph drawn alone at that offset.
    struct Row {
        const char* first;
        const char* second;
        int advance;
    };
    for (Row r : {Row{"A", "B", 12}, Row{"B", "B", 12}, Row{"あ", "A", 24}, Row{"漢", "あ", 24}}) {
        std::string pair = Sjis(r.first) + Sjis(r.second);
        std::vector<std::uint32_t> both = Render(2, 0, pair);
        std::vector<std::uint32_t> first = Render(2, 0, Sjis(r.first));
        std::vector<std::uint32_t> second = Render(2 + r.advance, 0, Sjis(r.second));
        // Glyphs overwrite: where the second has ink it wins, elsewhere the first stays.
        for (std::size_t i = 0; i < both.size(); ++i) {
            std::uint32_t expected = second[i] ? second[i] : first[i];
            ASSERT_EQ(both[i], expected) << r.first << r.second << " at " << i % 128 << "," << i / 128;
        }
        EXPECT_NE(Without(second, first), std::vector<std::uint32_t>(both.size(), 0));
    }
}

// Drawn past an edge, the text keeps the pixels that fall inside, exactly where the
// same text drawn inside the texture has them, and writes nothing else.
TEST_F(TextTextureTest, PixelsOutsideTheTextureAreSkipped) {
    struct Case {
        int x, y;    // the clipped drawing
        int dx, dy;  // where the whole one lies relative to it
        std::string text;
    } cases[] = {
        {-10, -12, 40, 30, "AB"},
        {-20, 20, 40, 0, Sjis("漢字")},
        {110, 50, -60, -30, Sjis("漢字")},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> clipped = Render(c.x, c.y, c.text);
        const std::vector<std::uint32_t> whole = Render(c.x + c.dx, c.y + c.dy, c.text);
        int inked = 0, kept = 0;
        for (int row = 0; row < 64; ++row)
            for (int col = 0; col < 128; ++col) {
                const int wr = row + c.dy, wc = col + c.dx;
                const bool inside = wr >= 0 && wr < 64 && wc >= 0 && wc < 128;
                const std::uint32_t expected = inside ? whole[wr * 128 + wc] : 0u;
                ASSERT_EQ(clipped[row * 128 + col], expected)
                    << c.x << "," << c.y << " at " << col << "," << row;
                kept += clipped[row * 128 + col] != 0;
            }
        for (std::uint32_t p : whole) inked += p != 0;
        // Some of the text is cut off, some stays.
        EXPECT_GT(kept, 0) << c.x << "," << c.y;
        EXPECT_LT(kept, inked) << c.x << "," << c.y;
    }
}

}  // namespace
