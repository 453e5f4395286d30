#pragma once
// Fonts and glyphs, the stand-in for the desktop's font creation and 8-bit grey glyph
// bitmaps: fontconfig finds the face, FreeType renders it. Face names are CP932; the
// desktop's Japanese face names fall back to an installed Japanese Gothic or Mincho
// face. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct GlyphMetrics {
    std::uint32_t blackBoxX = 0;  // bitmap width in pixels
    std::uint32_t blackBoxY = 0;  // bitmap rows
    std::int32_t originX = 0;     // left edge of the bitmap from the pen
    std::int32_t originY = 0;     // top row of the bitmap above the baseline
    std::int32_t cellIncX = 0;    // advance
    std::int32_t cellIncY = 0;
};

constexpr std::uint32_t kGlyphError = 0xFFFFFFFFu;

class Font {
public:
    virtual ~Font() = default;
    // The glyph of a CP932 character code (lead byte x 256 + trail byte for double-byte
    // ones) as grey levels 0..64, top row first, each row padded to 4 bytes. Returns the
    // bytes the bitmap needs; writes it only when buffer holds that many. kGlyphError
    // for a code that does not convert.
    virtual std::uint32_t GlyphGray8(std::uint32_t code, GlyphMetrics* metrics, std::uint8_t* buffer,
                                     std::uint32_t bufferSize) = 0;
    // The family that was found, UTF-8.
    virtual std::string Family() const = 0;
};

// Height is the character height in pixels (one em); weight 0 is the default,
// 700 bold. Null when no font at all can be found.
std::unique_ptr<Font> CreateFont(int height, int weight, const char* cp932Face);

// Installed family names, CP932, sorted, each once.
std::vector<std::string> EnumerateFontFamilies();

// Font type bits as the desktop's font enumeration reports them.
constexpr std::uint32_t RASTER_FONTTYPE = 1;
constexpr std::uint32_t TRUETYPE_FONTTYPE = 4;

// Pitch as the desktop's font enumeration reports it.
constexpr std::uint32_t DEFAULT_PITCH = 0;  // not known
constexpr std::uint32_t FIXED_PITCH = 1;
constexpr std::uint32_t VARIABLE_PITCH = 2;

struct FontFamily {
    std::string name;  // CP932
    std::uint32_t type = 0;
    std::uint32_t pitch = DEFAULT_PITCH;
};

// The families that can show Japanese text, CP932, sorted, each once. A face is listed
// under one of its names, the Japanese one where it has one, else its first; CreateFont
// finds it again by that name. Outline faces report TRUETYPE_FONTTYPE, bitmap-only ones
// RASTER_FONTTYPE. A family is FIXED_PITCH when each of its faces of that type has
// fixed-width cells (fontconfig's mono, dual width or character cell spacing), else
// VARIABLE_PITCH. A face none of whose names has a CP932 form is left out: the engine
// could not name it.
std::vector<FontFamily> EnumerateJapaneseFonts();

}  // namespace plat
