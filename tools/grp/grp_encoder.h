#pragma once
// The GRP picture encoder behind the `grp` tool: every picture type and the mask
// variant, with real run-length, Huffman and LZ coders. Tests and the sample game make
// their pictures with it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace grptool {

// 32-bit A8R8G8B8 pixel values, row 0 at the top, rows of width pixels.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t& At(std::uint32_t x, std::uint32_t y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct EncodeOptions {
    std::uint8_t type = 3;
    std::uint16_t bitsPerPixel = 32;
    // Alpha plane: -1 when the bit count is 32, else 0 or 1 as given.
    int alpha = -1;
    // Content rectangle as the header stores it (rows counted from the bottom row); the
    // whole picture when not set.
    bool hasRect = false;
    std::uint16_t left = 0, right = 0, top = 0, bottom = 0;
    // Type 2 tile edge.
    std::uint32_t tile = 16;
};

// Run-length data: repeat groups for runs of 3 or more, literal groups between them.
std::vector<std::uint8_t> RleEncode(std::span<const std::uint8_t> data);
// Block run-length stream: u32 decoded size, u32 data size, data.
std::vector<std::uint8_t> RleEncodeBlock(std::span<const std::uint8_t> data);
// Huffman stream with the byte frequencies of data and the decoder's tree rules.
std::vector<std::uint8_t> HuffmanEncode(std::span<const std::uint8_t> data);
// LZ stream; the escape is the rarest byte value, copies reach 4 to 254 bytes back.
std::vector<std::uint8_t> LzEncode(std::span<const std::uint8_t> data);

// Whole pictures. False with a message in error for options that do not fit the picture.
bool EncodeGrp(const Picture& picture, const EncodeOptions& options, std::vector<std::uint8_t>* out,
               std::string* error);
// Mask variant: one level per pixel (the red byte of each pixel).
bool EncodeMask(const Picture& picture, std::vector<std::uint8_t>* out, std::string* error);

// Decodes a picture (or a mask, as grey) into a texture of textureWidth x textureHeight
// (0: the picture's size), cleared as the texture loader clears it.
bool DecodeGrp(std::span<const std::uint8_t> bytes, std::uint32_t textureWidth, std::uint32_t textureHeight,
               Picture* out, std::string* error);

// Tile order of type 2, exposed for tests: the plane rearranged as the encoder stores it.
std::vector<std::uint8_t> TileOrder(std::span<const std::uint8_t> plane, std::uint32_t width, std::uint32_t height,
                                    std::uint32_t tile);

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out);
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace grptool
