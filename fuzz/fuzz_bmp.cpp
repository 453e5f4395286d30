// Fuzz entry for the BMP reader, with and without the row flip.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/graphics/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    Bitmap bitmap;
    bitmap.LoadBmpBytes(input, size & 1);
    // A second load into the same bitmap takes the buffer-reuse road.
    bitmap.LoadBmpBytes(input, 0);
    return 0;
}
