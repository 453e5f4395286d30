/*
 * Gives the decoders reads that cannot run past the data, and one way to size and fill a Picture.
 * A decoder reads its header through Reader, calls StartPicture once the sides are known, then
 * stores pixels. Pixels are four bytes in the order blue, green, red, alpha, rows packed without
 * padding.
 */
#pragma once
// Bounds-checked little-endian reads for the picture decoders.
#include <cstddef>
#include <cstdint>

#include "platform/picture.h"

namespace plat::picture {

// Borrows the bytes, which must outlive it. A read that does not fit gives 0, so a caller that
// must tell a missing field from a zero one asks Has first.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;

    // Written as a subtraction because offset + count could wrap round and seem to fit.
    bool Has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    std::uint8_t U8(std::size_t o) const { return Has(o, 1) ? data[o] : 0; }
    std::uint16_t U16(std::size_t o) const {
        return Has(o, 2) ? static_cast<std::uint16_t>(data[o] | data[o + 1] << 8) : 0;
    }
    std::uint32_t U32(std::size_t o) const {
        return Has(o, 4)
                   ? static_cast<std::uint32_t>(data[o]) | static_cast<std::uint32_t>(data[o + 1]) << 8 |
                         static_cast<std::uint32_t>(data[o + 2]) << 16 |
                         static_cast<std::uint32_t>(data[o + 3]) << 24
                   : 0;
    }
};

inline bool SidesFit(std::uint32_t width, std::uint32_t height, std::uint32_t maxSide) {
    const std::uint32_t limit = maxSide < kPictureMaxSide ? maxSide : kPictureMaxSide;
    return width != 0 && height != 0 && width <= limit && height <= limit;
}

// Takes the pixel memory; the caller has checked that the data can fill it.
inline bool StartPicture(Picture* out, std::uint32_t width, std::uint32_t height, bool hasAlpha,
                         std::uint32_t maxSide) {
    if (!SidesFit(width, height, maxSide)) return false;
    out->width = width;
    out->height = height;
    out->hasAlpha = hasAlpha;
    out->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return true;
}

// Does no range check: x and y must lie inside the sides given to StartPicture. At width 10, pixel
// (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
inline void PutPixel(Picture* out, std::uint32_t x, std::uint32_t y, std::uint8_t b, std::uint8_t g,
                     std::uint8_t r, std::uint8_t a) {
    std::uint8_t* p = &out->pixels[(static_cast<std::size_t>(y) * out->width + x) * 4];
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

// A channel under a bit mask, scaled to 0..255; a zero mask reads as 255.
inline std::uint8_t MaskChannel(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return 255;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    std::uint32_t max = mask >> shift;
    std::uint32_t v = (value & mask) >> shift;
    // Adding max / 2 rounds to nearest. Mask 0x7C00 gives shift 10 and max 31, so 16 becomes (4080
    // + 15) / 31 = 132 and 31 becomes 255.
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
}

}  // namespace plat::picture
