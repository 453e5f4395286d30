/*
 * Turns image bytes in memory, or a file read whole, into a Picture by matching the first bytes
 * and handing the data to a decoder. TGA has no signature at its start, so it takes whatever
 * nothing else matches. A failed decode leaves the Picture empty, even if a decoder had begun to
 * fill it.
 */
#include "platform/picture.h"

#include <cstring>

#include "platform/files.h"

namespace plat {

bool DecodePicture(const std::uint8_t* data, std::size_t size, Picture* out, std::uint32_t maxSide) {
    if (!out) return false;
    *out = Picture{};
    // The signature tests below read up to data[3].
    if (!data || size < 4) return false;
    bool ok = false;
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        ok = DecodePng(data, size, out, maxSide);
    } else if (data[0] == 0xFF && data[1] == 0xD8) {
        ok = DecodeJpeg(data, size, out, maxSide);
    } else if (std::memcmp(data, "DDS ", 4) == 0) {
        ok = DecodeDds(data, size, out, maxSide);
    } else if ((data[0] == 'B' && data[1] == 'M') || data[0] == 12 || data[0] == 40 || data[0] == 108 ||
               data[0] == 124) {
        // A DIB may come without its file header; a TGA never starts like either.
        ok = DecodeBmp(data, size, out, maxSide);
        // A TGA starts with the length of its ID field, which may be 12, 40, 108 or 124 too.
        if (!ok && data[0] != 'B') ok = DecodeTga(data, size, out, maxSide);
    } else {
        ok = DecodeTga(data, size, out, maxSide);
    }
    if (!ok) *out = Picture{};
    return ok;
}

bool LoadPictureFile(const char* path, Picture* out, std::uint32_t maxSide) {
    if (!out) return false;
    *out = Picture{};
    if (!path) return false;
    std::vector<std::uint8_t> data;
    if (!Files().ReadWhole(path, &data)) return false;
    return DecodePicture(data.data(), data.size(), out, maxSide);
}

}  // namespace plat
