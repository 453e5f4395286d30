#pragma once
// GRP pictures, the program's own compressed format: a 32-byte header and up to four
// byte planes (alpha, red, green, blue) over a content rectangle, each packed with a
// run-length, Huffman or LZ code. Decoding writes 32-bit A8R8G8B8 pixels straight into
// a texture-sized pixel array and never outside it. Any thread; no shared state.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr std::size_t GRP_HEADER_SIZE = 32;
constexpr std::size_t GRP_TILE_BLOCK_SIZE = 28;
// Frequency table and header in front of the Huffman code bits.
constexpr std::size_t GRP_HUFFMAN_BITS_OFFSET = 1032;
constexpr std::size_t GRP_LZ_HEADER_SIZE = 12;
constexpr std::size_t GRP_RLE_HEADER_SIZE = 8;

constexpr std::uint8_t GRP_TYPE_RLE_CHANNEL = 1;
constexpr std::uint8_t GRP_TYPE_RLE_TILED = 2;
constexpr std::uint8_t GRP_TYPE_RLE = 3;
constexpr std::uint8_t GRP_TYPE_HUFFMAN_RLE_CHANNEL = 0xA1;
constexpr std::uint8_t GRP_TYPE_HUFFMAN_LZ = 0xA2;
constexpr std::uint8_t GRP_TYPE_MASK = 0xFE;

// Codec result for a stream that is malformed (sizes that reach past the stream, a copy
// from before the start of the output).
constexpr std::int64_t GRP_BAD_STREAM = -1;

struct GrpHeader {
    std::uint8_t type = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t bitsPerPixel = 0;
    // Content rectangle; rows counted from the bottom row of the picture.
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    std::uint16_t top = 0;
    std::uint16_t bottom = 0;
    std::uint32_t alphaSize = 0;
    std::uint32_t redSize = 0;
    std::uint32_t greenSize = 0;
    std::uint32_t blueSize = 0;
};

// Type 2: how the planes are cut into square tiles with right and bottom remainders.
struct GrpTileBlock {
    std::uint32_t edge = 0;
    std::uint32_t rightPresent = 0;
    std::uint32_t rightWidth = 0;
    std::uint32_t bottomPresent = 0;
    std::uint32_t bottomHeight = 0;
};

// The decoder's work buffers: grown to the sizes needed, shared by the planes of one
// picture and released with the record.
struct GrpPlaneBuffers {
    std::vector<std::uint8_t> buffers[4];
    std::uint32_t sizes[4] = {};

    std::uint8_t* Grow(int index, std::size_t size);
    void Free();
};

// Block run-length stream (u32 decodedSize, u32 dataByteCount, data). With a null out
// the declared decoded size; otherwise the bytes produced into out, at most
// min(decodedSize, capacity), fewer when the data ends first. An empty stream decodes to
// nothing; GRP_BAD_STREAM when the sizes do not fit the stream.
std::int64_t RleDecode(std::span<const std::uint8_t> stream, std::uint8_t* out, std::size_t capacity);

// Expands channel run-length data (no header) into byte `channel` (0 blue, 1 green,
// 2 red, 3 alpha) of pixelCount pixels: rowWidth pixels per plane row starting at pixel
// index start of pixels, each further row rowJump + rowWidth pixels after the previous
// one (negative: the row above). Output past pixelCount or past the data is dropped;
// the caller guarantees the rows lie inside pixels.
void RleDecodeToChannel(std::uint32_t* pixels, std::ptrdiff_t start, std::span<const std::uint8_t> data,
                        int channel, std::ptrdiff_t rowJump, std::uint32_t rowWidth,
                        std::uint32_t pixelCount);

// Huffman stream (u32 decodedSize, u32, u32 frequency[256], code bits LSB first). Null
// out: the declared size; else the bytes produced, fewer when the bits run out.
// GRP_BAD_STREAM when the stream is shorter than its frequency table.
std::int64_t HuffmanDecode(std::span<const std::uint8_t> stream, std::uint8_t* out, std::size_t capacity);

// LZ stream (u32 decodedSize, u32 streamSize, u32 escape, codes). Null out: the declared
// size; else the bytes produced. GRP_BAD_STREAM when streamSize disagrees with the stream
// or a copy reaches before the start of the output. out is read by copies of distance 1
// to 3 (their 4-byte groups read bytes not yet produced), so callers clear it first.
std::int64_t LzDecode(std::span<const std::uint8_t> stream, std::uint8_t* out, std::size_t capacity);

class GrpImage {
public:
    // False when fewer than 32 bytes are given.
    static bool ReadHeader(std::span<const std::uint8_t> data, GrpHeader* header);
    // Bytes of a whole picture: header, plane streams and (type 2) the tile block; for the
    // mask variant the header and its one plane.
    static std::uint64_t StreamLength(const GrpHeader& header);
    // False when the picture cannot be decoded from data, found before any pixel memory
    // is taken: fewer bytes than the header promises, an unknown type, a content
    // rectangle outside the picture, a bad tile block, or a plane whose bytes could not
    // give the pixels it must describe even at its codec's best ratio (a header that
    // claims 16384 x 16384 pixels in 32 bytes).
    static bool CanHold(std::span<const std::uint8_t> data);
    // The same for the mask variant: false unless its plane declares and could give the
    // width x height levels of the header.
    static bool CanHoldMask(std::span<const std::uint8_t> data);
    // What the loader clears the texture to before decoding: transparent black for 32
    // bits per pixel, opaque white otherwise.
    static std::uint32_t ClearValue(const GrpHeader& header);

    // Decodes a picture of type 1, 2, 3, 0xA1 or 0xA2 into pixels (textureWidth x
    // textureHeight, row 0 at the top), which the caller has cleared to ClearValue.
    // 1 when the planes were placed; 0 for an unknown type, a header that does not fit
    // the data or the texture, or a malformed plane. Every check comes before the first
    // pixel is written, so a 0 leaves the texture as cleared.
    static int Decode(std::span<const std::uint8_t> data, std::uint32_t* pixels, std::uint32_t textureWidth,
                      std::uint32_t textureHeight);

    // Mask variant (type 0xFE): writes width x height levels, top row first, into levels
    // (capacity bytes). 0 for another type, a short or malformed plane or a small buffer.
    static int DecodeMask(std::span<const std::uint8_t> data, std::uint8_t* levels, std::size_t capacity);

    // File adapters: the picture that starts at offset of path (a loose file or an archive
    // entry). ReadFile reads exactly StreamLength bytes; 0 when the file is shorter.
    static int ReadHeaderFile(const char* path, std::uint64_t offset, GrpHeader* header);
    static int ReadFile(const char* path, std::uint64_t offset, std::vector<std::uint8_t>* bytes);
    static int DecodeFile(const char* path, std::uint64_t offset, std::uint32_t* pixels,
                          std::uint32_t textureWidth, std::uint32_t textureHeight);
};
