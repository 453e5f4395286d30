#pragma once
// Loose-picture decoding, the stand-in for the utility library's texture-from-file
// loader: PNG, JPEG, BMP and DIB, TGA (plain and run-length) and DDS (plain and
// DXT1/3/5). The format is told by the content, as that loader does. Any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // False for pictures without an alpha channel; their alpha bytes are 255.
    bool hasAlpha = false;
    // Bytes blue, green, red, alpha; rows top-down, width x 4 bytes each.
    std::vector<std::uint8_t> pixels;
};

// Largest side decoded unless the caller asks for less (a texture limit).
constexpr std::uint32_t kPictureMaxSide = 16384;

// False for data that is damaged, truncated or of no known format, and for a picture
// with a side above maxSide or more pixels than its data could hold; the sizes are
// checked before the pixels take memory (out is then empty).
bool DecodePicture(const std::uint8_t* data, std::size_t size, Picture* out,
                   std::uint32_t maxSide = kPictureMaxSide);
// Reads a whole file through the file service (an engine path, CP932) and decodes it.
bool LoadPictureFile(const char* path, Picture* out, std::uint32_t maxSide = kPictureMaxSide);

// The decoders, for the table of formats; each refuses data that is not its own.
bool DecodePng(const std::uint8_t* data, std::size_t size, Picture* out,
               std::uint32_t maxSide = kPictureMaxSide);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Picture* out,
                std::uint32_t maxSide = kPictureMaxSide);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Picture* out,
               std::uint32_t maxSide = kPictureMaxSide);
bool DecodeTga(const std::uint8_t* data, std::size_t size, Picture* out,
               std::uint32_t maxSide = kPictureMaxSide);
bool DecodeDds(const std::uint8_t* data, std::size_t size, Picture* out,
               std::uint32_t maxSide = kPictureMaxSide);

}  // namespace plat
