// soundgen: writes a sine tone as a WAV, a raw music piece or an Ogg Vorbis file.
//   soundgen wav OUT SECONDS [RATE] [CHANNELS] [HZ]
//   soundgen ogg OUT SECONDS [RATE] [CHANNELS] [HZ]
//   soundgen raw OUT SECONDS [LOOP_START_BYTES] [HZ]   (44100 Hz 16-bit stereo)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/soundgen/sound_fixture.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: soundgen wav|ogg|raw OUT SECONDS [...]\n");
        return 2;
    }
    const char* kind = argv[1];
    const char* out = argv[2];
    const double seconds = std::atof(argv[3]);
    sndfix::Bytes bytes;
    if (std::strcmp(kind, "raw") == 0) {
        const auto loop = static_cast<std::uint32_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 0);
        const double hz = argc > 5 ? std::atof(argv[5]) : 440.0;
        bytes = sndfix::RawMusic(sndfix::ToBytes(sndfix::Tone(seconds, 44100, 2, hz)), loop);
    } else {
        const long rate = argc > 4 ? std::atol(argv[4]) : 44100;
        const int channels = argc > 5 ? std::atoi(argv[5]) : 1;
        const double hz = argc > 6 ? std::atof(argv[6]) : 440.0;
        auto tone = sndfix::Tone(seconds, rate, channels, hz);
        if (std::strcmp(kind, "wav") == 0)
            bytes = sndfix::Wav(sndfix::ToBytes(tone), static_cast<std::uint16_t>(channels),
                                static_cast<std::uint32_t>(rate), 16);
        else if (std::strcmp(kind, "ogg") == 0)
            bytes = sndfix::Ogg(tone, channels, rate);
        else {
            std::fprintf(stderr, "soundgen: unknown kind %s\n", kind);
            return 2;
        }
    }
    if (bytes.empty() || !sndfix::WriteFile(out, bytes)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
