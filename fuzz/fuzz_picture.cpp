// Fuzz entry for the loose-picture loaders (PNG, JPEG, TGA, DDS, BMP and DIB, told by
// their content), as the texture loader calls them.
#include <cstddef>
#include <cstdint>

#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::Picture picture;
    if (plat::DecodePicture(data, size, &picture) &&
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
        __builtin_trap();
    return 0;
}
