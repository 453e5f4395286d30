// Fuzz entry for the music stream's header: the file opened as WAV and as raw PCM with
// its loop header, each open filling the first half of the stream buffer as the refill
// does (a fill of a short piece loops over it many times, so one per open).
#include <cstddef>
#include <cstdint>

#include "engine/sound/sound_stream.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzz::WriteInput("mus/fuzz.snd", data, size);
    static SoundStream* stream = [] {
        auto* s = new SoundStream;
        if (!s->Init(fuzz::Sound(), 0)) __builtin_trap();
        return s;
    }();
    for (int raw = 0; raw < 2; ++raw) {
        if (!(raw ? stream->OpenRaw(path, 0) : stream->OpenWav(path, 0))) continue;
        // The open fills the first half; a piece played once fills it again.
        if (size & 1) stream->Play(0);
        stream->Close();
    }
    return 0;
}
