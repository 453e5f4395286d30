// Our own readers for BMP/DIB, TGA and DDS. Every field is read little-endian through a
// bounds-checked reader; anything short or inconsistent fails.
#include <cstring>

#include "platform/picture/picture_io.h"

namespace plat {

using picture::MaskChannel;
using picture::PutPixel;
using picture::Reader;
using picture::SidesFit;
using picture::StartPicture;

// Reads the headers, settles masks, palette and row size, and checks that the whole pixel area
// lies in the data before StartPicture; the loop then writes each pixel as blue, green, red,
// alpha.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Picture* out, std::uint32_t maxSide) {
    Reader r{data, size};
    std::size_t info = 0;
    std::size_t pixelOffset = 0;
    // With the BM tag the info header follows 14 bytes of file header, which also gives the pixel
    // offset. Without it the data is a bare DIB that starts at its info header.
    bool fileHeader = size >= 2 && data[0] == 'B' && data[1] == 'M';
    if (fileHeader) {
        if (!r.Has(0, 18)) return false;
        info = 14;
        pixelOffset = r.U32(10);
    }
    std::uint32_t headerSize = r.U32(info);
    // 12 is the old core header, with 16-bit sides and three-byte palette entries; others need at
    // least the 40 bytes whose fields are read below.
    if (!r.Has(info, headerSize) || (headerSize != 12 && headerSize < 40)) return false;
    std::int64_t width = 0, height = 0;
    std::uint32_t bpp = 0, compression = 0, colours = 0;
    std::size_t paletteEntry = 4;
    if (headerSize == 12) {
        width = r.U16(info + 4);
        height = r.U16(info + 6);
        bpp = r.U16(info + 10);
        paletteEntry = 3;
    } else {
        width = static_cast<std::int32_t>(r.U32(info + 4));
        height = static_cast<std::int32_t>(r.U32(info + 8));
        bpp = r.U16(info + 14);
        compression = r.U32(info + 16);
        colours = r.U32(info + 32);
    }
    // A negative height marks rows stored top-down. The sides are held in 64 bits so that negating
    // -2147483648 cannot overflow.
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) return false;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    std::size_t palette = info + headerSize;
    if (compression == 3 || compression == 6) {
        // Longer headers carry the masks inside, at offset 40; after a 40-byte header they follow
        // it and push the palette back by 12 bytes.
        if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i) masks[i] = r.U32(info + 40 + 4 * static_cast<std::size_t>(i));
            if (headerSize >= 56) masks[3] = r.U32(info + 52);
        } else {
            for (int i = 0; i < 3; ++i) masks[i] = r.U32(palette + 4 * static_cast<std::size_t>(i));
            palette += 12;
        }
    } else if (compression != 0) {
        return false;  // run-length BMPs are not among the pictures the game ships
    } else if (bpp == 16) {
        // Plain 16-bit pixels are 5-5-5; the top bit belongs to no mask and is ignored.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 32) {
        // The fourth byte is not taken as alpha: masks[3] stays 0, so the picture counts as
        // opaque.
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    std::uint32_t paletteCount = 0;
    if (bpp <= 8) {
        // A count of 0 means the full palette, 16 entries at 4 bits. The limit of 256 also keeps
        // the size product small.
        paletteCount = colours ? colours : (1u << bpp);
        if (paletteCount > 256 || !r.Has(palette, paletteCount * paletteEntry)) return false;
    }
    // A bare DIB has no offset field, so its pixels follow the palette: 40 + 256 x 4 = 1064 for a
    // full 8-bit one.
    if (!fileHeader) pixelOffset = palette + paletteCount * paletteEntry;
    // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and are stored in 16.
    std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    // The offset is checked first so that size - pixelOffset cannot wrap. The product fits 64 bits
    // even before the sides are limited: at most (2^33 - 4) x 2^31.
    if (!r.Has(pixelOffset, 0) || stride * static_cast<std::uint64_t>(height) > size - pixelOffset)
        return false;
    bool alpha = masks[3] != 0;
    if (!StartPicture(out, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), alpha,
                      maxSide))
        return false;
    for (std::uint32_t row = 0; row < out->height; ++row) {
        std::size_t src = pixelOffset + static_cast<std::size_t>(stride) * row;
        // Picture rows run top-down, so the first stored row of a bottom-up image of height 3 goes
        // to y = 2.
        std::uint32_t y = topDown ? row : out->height - 1 - row;
        for (std::uint32_t x = 0; x < out->width; ++x) {
            if (bpp <= 8) {
                std::size_t bit = static_cast<std::size_t>(x) * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 8 - 4 - 4 = 0, the low half.
                std::uint32_t index = (r.U8(src + bit / 8) >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // A short palette can leave indices without an entry; they take entry 0, which is
                // there because paletteCount is at least 1.
                if (index >= paletteCount) index = 0;
                std::size_t e = palette + index * paletteEntry;
                PutPixel(out, x, y, r.U8(e), r.U8(e + 1), r.U8(e + 2), 255);
            } else if (bpp == 24) {
                std::size_t p = src + x * 3u;
                PutPixel(out, x, y, r.U8(p), r.U8(p + 1), r.U8(p + 2), 255);
            } else {
                std::uint32_t v = bpp == 16 ? r.U16(src + x * 2u) : r.U32(src + x * 4u);
                PutPixel(out, x, y, MaskChannel(v, masks[2]), MaskChannel(v, masks[1]),
                         MaskChannel(v, masks[0]), alpha ? MaskChannel(v, masks[3]) : 255);
            }
        }
    }
    return true;
}

namespace {

// One TGA pixel of 8 (grey or index), 15/16, 24 or 32 bits.
void TgaColour(const std::uint8_t* p, std::uint32_t bits, bool grey, bool alpha1, std::uint8_t bgra[4]) {
    // Works on raw bytes without a bounds check, so the caller must have made sure that p holds a
    // whole pixel or map entry.
    switch (bits) {
        case 8:
            bgra[0] = bgra[1] = bgra[2] = p[0];
            bgra[3] = 255;
            break;
        case 15:
        case 16: {
            std::uint32_t v = p[0] | p[1] << 8;
            bgra[0] = MaskChannel(v, 0x001F);
            bgra[1] = MaskChannel(v, 0x03E0);
            bgra[2] = MaskChannel(v, 0x7C00);
            // The top bit is alpha only when the header declares attribute bits; otherwise it is
            // ignored and the pixel is opaque.
            bgra[3] = alpha1 ? ((v & 0x8000) ? 255 : 0) : 255;
            break;
        }
        case 24:
            bgra[0] = p[0];
            bgra[1] = p[1];
            bgra[2] = p[2];
            bgra[3] = 255;
            break;
        // Only 32 bits reach this case, as DecodeTga refuses other depths first.
        default:
            bgra[0] = p[0];
            bgra[1] = p[1];
            bgra[2] = p[2];
            bgra[3] = p[3];
            break;
    }
    (void)grey;
}

}  // namespace

// Checks the 18-byte header, steps over the id text and the colour map, then takes the pixels in
// stored order, unpacking runs on the way, and places each by the origin bits of the descriptor.
bool DecodeTga(const std::uint8_t* data, std::size_t size, Picture* out, std::uint32_t maxSide) {
    Reader r{data, size};
    if (!r.Has(0, 18)) return false;
    std::uint32_t idLength = r.U8(0), mapType = r.U8(1), type = r.U8(2);
    std::uint32_t mapFirst = r.U16(3), mapLength = r.U16(5), mapBits = r.U8(7);
    std::uint32_t width = r.U16(12), height = r.U16(14), bits = r.U8(16), descriptor = r.U8(17);
    bool rle = type >= 9;
    // Types 9 to 11 are the run-length forms of 1 to 3 (indexed, true colour, grey), so type 10
    // gives kind 2.
    std::uint32_t kind = rle ? type - 8 : type;
    if (mapType > 1 || (kind != 1 && kind != 2 && kind != 3) || (type > 3 && type < 9) || type > 11)
        return false;
    if (kind == 1 && (mapType != 1 || bits != 8)) return false;
    if (kind == 3 && bits != 8) return false;
    if (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    std::size_t pos = 18 + idLength;
    std::size_t map = pos;
    // Rounded up to whole bytes, so a 15-bit entry takes two.
    std::uint32_t mapBytes = (mapBits + 7) / 8;
    // A map may be present in a picture that doesn't index it; it must still be measured so that
    // pos lands on the pixels.
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
        if (!r.Has(map, static_cast<std::size_t>(mapLength) * mapBytes)) return false;
        pos += static_cast<std::size_t>(mapLength) * mapBytes;
    }
    std::uint32_t attributeBits = descriptor & 0x0F;
    // For indexed pictures the colours, and so the alpha, come from the map entries, not from the
    // 8-bit indices.
    std::uint32_t colourBits = kind == 1 ? mapBits : bits;
    bool alpha = colourBits == 32 || ((colourBits == 16 || colourBits == 15) && attributeBits >= 1);
    bool topDown = (descriptor & 0x20) != 0;
    bool rightToLeft = (descriptor & 0x10) != 0;
    std::uint32_t pixelBytes = (bits + 7) / 8;
    std::uint64_t count = static_cast<std::uint64_t>(width) * height;
    // The pixel data must be able to cover the picture: a run-length packet gives at
    // most 128 pixels for 1 + pixelBytes bytes.
    const std::uint64_t least = rle ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
    // Has(pos, 0) comes first so that size - pos cannot wrap. A 256 x 256 run-length picture of 24
    // bits needs at least 512 packets of 4 bytes, 2048 in all, before any pixel memory is taken.
    if (!SidesFit(width, height, maxSide) || !r.Has(pos, 0) || least > size - pos) return false;
    if (!StartPicture(out, width, height, alpha, maxSide)) return false;
    std::uint8_t packet[4] = {0, 0, 0, 0};
    // Pixels left in the current packet; at most one of the two is above zero. They live outside
    // the loop over all pixels, so a packet may run on into the next row.
    std::uint32_t repeat = 0, literal = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* src = nullptr;
        if (rle) {
            if (repeat == 0 && literal == 0) {
                if (!r.Has(pos, 1)) return false;
                std::uint8_t head = data[pos++];
                // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x03
                // is followed by 4 pixels of their own.
                std::uint32_t n = (head & 0x7F) + 1u;
                if (head & 0x80) {
                    if (!r.Has(pos, pixelBytes)) return false;
                    // The pixel is kept aside because pos moves on to the next packet while the
                    // run still repeats it.
                    std::memcpy(packet, data + pos, pixelBytes);
                    pos += pixelBytes;
                    repeat = n;
                } else {
                    literal = n;
                }
            }
            if (repeat) {
                src = packet;
                --repeat;
            } else {
                // Still checked per pixel: the size test above is only a lower bound for
                // run-length data.
                if (!r.Has(pos, pixelBytes)) return false;
                src = data + pos;
                pos += pixelBytes;
                --literal;
            }
        } else {
            if (!r.Has(pos, pixelBytes)) return false;
            src = data + pos;
            pos += pixelBytes;
        }
        std::uint8_t bgra[4];
        if (kind == 1) {
            std::uint32_t index = src[0];
            // Stored indices count from mapFirst: with mapFirst 16, index 18 is entry 2. One
            // outside the map fails the picture, since the entry is read without a further check.
            if (index < mapFirst || index - mapFirst >= mapLength) return false;
            TgaColour(data + map + (index - mapFirst) * mapBytes, mapBits, false, attributeBits >= 1, bgra);
        } else {
            TgaColour(src, bits, kind == 3, attributeBits >= 1, bgra);
        }
        std::uint32_t x = static_cast<std::uint32_t>(i % width), y = static_cast<std::uint32_t>(i / width);
        // Without the descriptor bits the first pixel is the bottom left one, so y is flipped
        // unless topDown is set, and x only when rightToLeft is.
        if (rightToLeft) x = width - 1 - x;
        if (!topDown) y = height - 1 - y;
        PutPixel(out, x, y, bgra[0], bgra[1], bgra[2], alpha ? bgra[3] : 255);
    }
    return true;
}

namespace {

// Copies the top bits into the freed low ones so that the full range is reached: 31 becomes 248 |
// 7 = 255, where a plain shift would stop at 248.
void Expand565(std::uint32_t c, std::uint8_t bgr[3]) {
    std::uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    bgr[0] = static_cast<std::uint8_t>(b << 3 | b >> 2);
    bgr[1] = static_cast<std::uint8_t>(g << 2 | g >> 4);
    bgr[2] = static_cast<std::uint8_t>(r << 3 | r >> 2);
}

// The four colours of a DXT colour block; three and transparent black when the
// first colour is not above the second (DXT1 only).
void BlockColours(std::uint32_t c0, std::uint32_t c1, bool dxt1, std::uint8_t colours[4][4]) {
    Expand565(c0, colours[0]);
    Expand565(c1, colours[1]);
    colours[0][3] = colours[1][3] = 255;
    for (int k = 0; k < 3; ++k) {
        // The packed 16-bit values are compared, not the expanded ones. In the four-colour case
        // 255 and 0 give 170 and 85 between them; DXT3 and DXT5 use it whatever the order.
        if (c0 > c1 || !dxt1) {
            colours[2][k] = static_cast<std::uint8_t>((2 * colours[0][k] + colours[1][k]) / 3);
            colours[3][k] = static_cast<std::uint8_t>((colours[0][k] + 2 * colours[1][k]) / 3);
        } else {
            colours[2][k] = static_cast<std::uint8_t>((colours[0][k] + colours[1][k]) / 2);
            colours[3][k] = 0;
        }
    }
    colours[2][3] = 255;
    colours[3][3] = (c0 > c1 || !dxt1) ? 255 : 0;
}

}  // namespace

// The tag and the 124-byte header make 128 bytes, and the pixels follow. Only the first surface is
// decoded; smaller levels stored after it are not read. Compressed blocks and plain pixels part at
// the kFourCC flag.
bool DecodeDds(const std::uint8_t* data, std::size_t size, Picture* out, std::uint32_t maxSide) {
    Reader r{data, size};
    if (!r.Has(0, 128) || std::memcmp(data, "DDS ", 4) != 0 || r.U32(4) != 124) return false;
    std::uint32_t height = r.U32(12), width = r.U32(16);
    std::uint32_t pfFlags = r.U32(80), fourCC = r.U32(84), bitCount = r.U32(88);
    std::uint32_t masks[4] = {r.U32(92), r.U32(96), r.U32(100), r.U32(104)};  // r, g, b, a
    const std::size_t start = 128;
    constexpr std::uint32_t kFourCC = 0x4, kAlphaPixels = 0x1, kRgb = 0x40, kLuminance = 0x20000;
    if (pfFlags & kFourCC) {
        int kind = 0;
        if (fourCC == 0x31545844u)
            kind = 1;  // "DXT1"
        else if (fourCC == 0x33545844u)
            kind = 3;  // "DXT3"
        else if (fourCC == 0x35545844u)
            kind = 5;  // "DXT5"
        if (!kind || !SidesFit(width, height, maxSide)) return false;
        // Blocks cover 4 x 4 pixels and partial ones are stored whole: a width of 10 takes 3
        // blocks.
        std::uint32_t bx = (width + 3) / 4, by = (height + 3) / 4;
        std::size_t blockBytes = kind == 1 ? 8 : 16;
        if (static_cast<std::uint64_t>(bx) * by * blockBytes > size - start) return false;
        if (!StartPicture(out, width, height, true, maxSide)) return false;
        for (std::uint32_t j = 0; j < by; ++j)
            for (std::uint32_t i = 0; i < bx; ++i) {
                std::size_t b = start + (static_cast<std::size_t>(j) * bx + i) * blockBytes;
                // DXT3 and DXT5 blocks put 8 bytes of alpha before the colour half; DXT1 has the
                // colour half alone.
                std::size_t colour = kind == 1 ? b : b + 8;
                std::uint8_t colours[4][4];
                BlockColours(r.U16(colour), r.U16(colour + 2), kind == 1, colours);
                std::uint32_t indices = r.U32(colour + 4);
                std::uint8_t alphas[8] = {};
                std::uint64_t alphaBits = 0;
                if (kind == 5) {
                    alphas[0] = r.U8(b);
                    alphas[1] = r.U8(b + 1);
                    // Sixteen 3-bit indices fill these six bytes, lowest bits first, so they are
                    // gathered into one 48-bit number.
                    for (int k = 0; k < 6; ++k)
                        alphaBits |= static_cast<std::uint64_t>(r.U8(b + 2 + k)) << (8 * k);
                    for (int k = 2; k < 8; ++k) {
                        // The order of the two end values picks the ramp. 255 and 0 give six steps
                        // between, from 218 down to 36; 0 and 255 give four, starting at 51, with
                        // entries 6 and 7 fixed at 0 and 255.
                        if (alphas[0] > alphas[1])
                            alphas[k] =
                                static_cast<std::uint8_t>(((8 - k) * alphas[0] + (k - 1) * alphas[1]) / 7);
                        else if (k < 6)
                            alphas[k] =
                                static_cast<std::uint8_t>(((6 - k) * alphas[0] + (k - 1) * alphas[1]) / 5);
                        else
                            alphas[k] = k == 6 ? 0 : 255;
                    }
                }
                for (std::uint32_t p = 0; p < 16; ++p) {
                    std::uint32_t x = i * 4 + p % 4, y = j * 4 + p / 4;
                    // Edge blocks reach past the picture: at width 10 the third block covers
                    // columns 8 to 11, and 10 and 11 must not be written.
                    if (x >= width || y >= height) continue;
                    // Two bits per pixel from the lowest up, row by row: pixel 5 uses bits 10 and
                    // 11 and lies at column 1, row 1 of the block.
                    const std::uint8_t* c = colours[(indices >> (2 * p)) & 3];
                    std::uint8_t a = c[3];
                    if (kind == 3) {
                        // Two pixels share a byte, the even one in the low half. Times 17 spreads
                        // 0 to 15 over 0 to 255: 8 becomes 136.
                        std::uint32_t nibble = (r.U8(b + p / 2) >> (4 * (p % 2))) & 0xF;
                        a = static_cast<std::uint8_t>(nibble * 17);
                    } else if (kind == 5) {
                        a = alphas[(alphaBits >> (3 * p)) & 7];
                    }
                    PutPixel(out, x, y, c[0], c[1], c[2], a);
                }
            }
        return true;
    }
    if (!(pfFlags & (kRgb | kLuminance)) ||
        (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32))
        return false;
    // Both the flag and a mask are needed; with either absent the pixels are written opaque.
    bool alpha = (pfFlags & kAlphaPixels) && masks[3] != 0;
    if (!SidesFit(width, height, maxSide)) return false;
    std::uint32_t bytes = bitCount / 8;
    // Rows may be padded: the header's pitch counts when it says so and is long enough.
    std::uint64_t pitch = static_cast<std::uint64_t>(width) * bytes;
    if ((r.U32(8) & 0x8) && r.U32(20) > pitch) pitch = r.U32(20);
    // The last row may lack its padding: 3 pixels of 24 bits at pitch 12 and height 2 need 12 + 9
    // = 21 bytes.
    std::uint64_t need = pitch * (height - 1) + static_cast<std::uint64_t>(width) * bytes;
    if (need > size - start) return false;
    if (!StartPicture(out, width, height, alpha, maxSide)) return false;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::size_t p = start + static_cast<std::size_t>(pitch * y) + static_cast<std::size_t>(x) * bytes;
            std::uint32_t v = 0;
            // Puts the bytes together lowest first, for any of the four sizes. These direct reads
            // rely on the check of need above.
            for (std::uint32_t k = 0; k < bytes; ++k) v |= static_cast<std::uint32_t>(data[p + k]) << (8 * k);
            std::uint8_t a = alpha ? MaskChannel(v, masks[3]) : 255;
            // Luminance has one channel, described by the red mask; it is copied to all three
            // colours.
            if (pfFlags & kLuminance) {
                std::uint8_t l = MaskChannel(v, masks[0]);
                PutPixel(out, x, y, l, l, l, a);
            } else {
                PutPixel(out, x, y, MaskChannel(v, masks[2]), MaskChannel(v, masks[1]),
                         MaskChannel(v, masks[0]), a);
            }
        }
    return true;
}

}  // namespace plat
