// Fuzz entry for the archive directory: PacLookup over a whole archive file, for fixed
// names and for the name of its first entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/resource/file_locator.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzz::WriteInput("srp.pac", data, size);
    std::string first;
    if (size > 7) first = fuzz::Text(data + 7, size - 7, data[2]);
    std::uint32_t offset = 0, length = 0;
    for (const char* name : {"start", "_system", "A", first.c_str()})
        FileLocator::PacLookup(path, name, &offset, &length);
    return 0;
}
