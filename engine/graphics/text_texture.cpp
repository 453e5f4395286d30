/*
 * Draws text into a texture by rendering glyphs with a system font on the CPU and writing their
 * coverage as alpha over one colour. Setup stores the window, face, size and weight; until it has
 * succeeded, drawing returns 0. DrawTextClipped builds the font from those fields, locks the
 * texture, walks the string with a moving pen, then unlocks and frees the font. DrawText is the
 * same with the whole texture as its clip rectangle. The pixels belong to the base class, so a
 * texture must have been created before text can be drawn.
 */
#include "engine/graphics/text_texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/text_field.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr const char* kDefaultFace = "ＭＳ ゴシック";

}  // namespace

TextTexture::TextTexture() { SetDefaults(); }

TextTexture::~TextTexture() { Release(); }

void TextTexture::SetDefaults() {
    std::snprintf(m_face, sizeof m_face, "%s", kDefaultFace);
    m_size = 24;
    m_spacing = 0;
    m_weight = 0;
    m_red = m_green = m_blue = 255;
    m_window = plat::kNoWindow;
}

// Also forgets the window, so Setup must be called again before the next draw.
void TextTexture::Release() {
    Texture::Release();
    ReleaseFont();
    SetDefaults();
}

int TextTexture::Setup(plat::WindowHandle window, const char* face, int size, int spacing, int weight) {
    if (window == plat::kNoWindow || !face || !face[0]) return 0;
    m_window = window;
    std::snprintf(m_face, sizeof m_face, "%s", face);
    m_size = static_cast<std::uint32_t>(size < 1 ? 1 : size);
    m_spacing = static_cast<std::uint32_t>(spacing < 0 ? 0 : spacing);
    m_weight = static_cast<std::uint32_t>(weight < 0 ? 0 : weight);
    return 1;
}

int TextTexture::SetFace(const char* face) {
    if (!face || !face[0]) return 0;
    std::snprintf(m_face, sizeof m_face, "%s", face);
    return 1;
}

int TextTexture::SetSize(int size) {
    m_size = static_cast<std::uint32_t>(size < 0 ? 0 : size);
    return 1;
}

int TextTexture::SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    m_red = red;
    m_green = green;
    m_blue = blue;
    return 1;
}

int TextTexture::SelectFont(plat::WindowHandle window, const char* face, int size) {
    ReleaseFont();
    if (window == plat::kNoWindow || !face || !face[0]) return 0;
    m_font = plat::CreateFont(size, static_cast<int>(m_weight), face);
    if (!m_font) return 0;
    m_size = static_cast<std::uint32_t>(size < 0 ? 0 : size);
    m_spacing = 0;
    // CreateFontForWindow passes m_face itself; the pointer test keeps snprintf from copying the
    // buffer onto itself, which is undefined.
    if (face != m_face) std::snprintf(m_face, sizeof m_face, "%s", face);
    return 1;
}

int TextTexture::CreateFontForWindow(plat::WindowHandle window, int size) {
    if (window == plat::kNoWindow || !m_face[0]) return 0;
    return SelectFont(window, m_face, size);
}

void TextTexture::ReleaseFont() { m_font.reset(); }

int TextTexture::DrawText(int x, int y, const char* text) {
    return DrawTextClipped(x, y, text, 0, 0, static_cast<int>(m_textureWidth),
                           static_cast<int>(m_textureHeight));
}

int TextTexture::DrawTextClipped(int x, int y, const char* text, int clipX, int clipY, int clipWidth,
                                 int clipHeight) {
    if (m_window == plat::kNoWindow || !text) return 0;
    // The clip rectangle within the texture.
    const std::int64_t clipLeft = std::max<std::int64_t>(clipX, 0),
                       clipTop = std::max<std::int64_t>(clipY, 0);
    const std::int64_t clipRight =
        std::min<std::int64_t>(static_cast<std::int64_t>(clipX) + clipWidth, m_textureWidth);
    const std::int64_t clipBottom =
        std::min<std::int64_t>(static_cast<std::int64_t>(clipY) + clipHeight, m_textureHeight);
    if (!CreateFontForWindow(m_window, static_cast<int>(m_size))) return 0;
    LockedRect rect;
    if (!Lock(&rect)) {
        ReleaseFont();
        return 0;
    }
    const auto size = static_cast<std::int64_t>(m_size);
    // The baseline lies seven eighths of the size below y: size 24 at y = 10 gives 10 + 21 = 31.
    const std::int64_t baseline = y + (size - size / 8);
    const std::uint32_t colour =
        static_cast<std::uint32_t>(m_red) << 16 | static_cast<std::uint32_t>(m_green) << 8 | m_blue;
    std::vector<std::uint8_t> buffer(10);
    std::int64_t pen = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::uint32_t code = *p++;
        // A lead byte takes the next byte with it, so 0x82 0xA0 becomes code 0x82A0. A lead byte
        // at the end of the string stays single, so the terminator is never skipped.
        if (IsSjisLeadByte(static_cast<unsigned char>(code)) && *p) code = code << 8 | *p++;
        plat::GlyphMetrics m;
        // The first call only asks for the byte count, the second fills the buffer. A glyph that
        // fails or has no pixels draws nothing but still moves the pen.
        std::uint32_t needed = m_font->GlyphGray8(code, &m, nullptr, 0);
        if (needed != plat::kGlyphError && needed > 0) {
            if (buffer.size() < needed) buffer.resize(needed);
            m_font->GlyphGray8(code, &m, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
            // Glyph rows are padded to 4 bytes: a box 5 pixels wide takes 8 bytes per row.
            std::uint32_t rowBytes = (m.blackBoxX + 3) & ~3u;
            std::int64_t top = baseline - m.originY;
            for (std::uint32_t r = 0; r < m.blackBoxY && static_cast<std::size_t>(r + 1) * rowBytes <= needed;
                 ++r) {
                std::int64_t ty = top + r;
                if (ty < clipTop || ty >= clipBottom) continue;
                auto* row = PixelRow(rect, static_cast<std::uint32_t>(ty));
                for (std::uint32_t c = 0; c < m.blackBoxX; ++c) {
                    std::uint32_t g = buffer[static_cast<std::size_t>(r) * rowBytes + c];
                    // Uncovered pixels are skipped, so a glyph's empty box area does not erase a
                    // neighbour; covered ones replace the old pixel without blending.
                    if (g == 0) continue;
                    std::int64_t tx = x + pen + m.originX + c;
                    if (tx < clipLeft || tx >= clipRight) continue;
                    // Coverage runs to 64 and is stretched to 255: 1 gives 3, 32 gives 127, 64 and
                    // above give 255.
                    std::uint32_t alpha = g >= 64 ? 255 : 4 * g - 1;
                    row[tx] = alpha << 24 | colour;
                }
            }
        }
        pen += (code < 127 ? size / 2 : size) + m_spacing;
    }
    Unlock();
    ReleaseFont();
    return 1;
}
