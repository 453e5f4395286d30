// Fuzz entry for the GRP decoder: the picture and mask decoders on a pixel array exactly
// the picture's size (so any write past the picture is past the buffer), and each codec
// on the raw input.
//
// Speed: every path of the decoder shows on small pictures, and the sanitizer and the
// comparison tracing make each byte decoded dear. A megapixel array per input and 64 KiB
// of codec output held the entry to a few hundred inputs a second, so pictures are kept
// to 4096 pixels and the codec output to 1 KiB (the Huffman tree is built once per
// stream either way).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/graphics/grp_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    GrpHeader h;
    if (GrpImage::ReadHeader(input, &h)) {
        const std::size_t count = static_cast<std::size_t>(h.width) * h.height;
        if (count <= 4096) {
            std::vector<std::uint32_t> pixels(count, GrpImage::ClearValue(h));
            GrpImage::Decode(input, pixels.data(), h.width, h.height);
            std::vector<std::uint8_t> levels(count);
            GrpImage::DecodeMask(input, levels.data(), levels.size());
        }
    }
    std::vector<std::uint8_t> out(std::min<std::size_t>(size * 8, 1024));
    RleDecode(input, out.data(), out.size());
    HuffmanDecode(input, out.data(), out.size());
    LzDecode(input, out.data(), out.size());
    return 0;
}
