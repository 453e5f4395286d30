// Fuzz entry for Ogg Vorbis sound data: a sound buffer decoded from the file and from a
// byte range of it through the in-memory source.
#include <cstddef>
#include <cstdint>

#include "engine/sound/sound_buffer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzz::WriteInput("se/fuzz.ogg", data, size);
    SoundDevice* device = fuzz::Sound();
    SoundBuffer buffer;
    buffer.LoadOggRegion(device, path, 0, static_cast<std::uint32_t>(size));
    buffer.Release();
    buffer.LoadOggFile(device, path);
    return 0;
}
