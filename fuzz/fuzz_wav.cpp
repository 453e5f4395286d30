// Fuzz entry for WAV sound data: a sound buffer loaded from the file, at offset 0 and 1.
#include <cstddef>
#include <cstdint>

#include "engine/sound/sound_buffer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzz::WriteInput("se/fuzz.wav", data, size);
    SoundDevice* device = fuzz::Sound();
    SoundBuffer buffer;
    if (buffer.LoadWav(device, path, 0)) buffer.SampleAt(buffer.m_bytes ? buffer.m_bytes - 1 : 0);
    buffer.Release();
    buffer.LoadWav(device, path, 1);
    return 0;
}
