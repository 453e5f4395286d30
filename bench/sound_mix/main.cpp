// Mixing cost: six looping 44.1 kHz stereo buffers, with volume and pan, one of them
// resampled, mixed for 60 seconds of audio on the null device. Prints the CPU time as a
// fraction of the real time that the audio lasts (goal: below 0.5 % of one core).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/audio.h"

namespace {

constexpr std::uint32_t kSeconds = 60;

struct Scene {
    plat::NullAudio audio;
    plat::AudioDevice* device = nullptr;

    Scene() {
        device = audio.Open(0);
        const std::uint32_t frames = 44100 * 3;
        std::vector<std::int16_t> pcm(frames * 2);
        for (std::uint32_t i = 0; i < frames; ++i) {
            pcm[2 * i] = static_cast<std::int16_t>(std::sin(i * 0.03) * 12000);
            pcm[2 * i + 1] = static_cast<std::int16_t>(std::sin(i * 0.05) * 12000);
        }
        plat::AudioFormat f;  // 44100 Hz 16-bit stereo
        for (int k = 0; k < 6; ++k) {
            plat::AudioBuffer* b = device->CreateBuffer(f, frames * 4, 0);
            void* p1 = nullptr;
            std::uint32_t n1 = 0;
            device->Lock(b, 0, frames * 4, &p1, &n1, nullptr, nullptr);
            std::memcpy(p1, pcm.data(), n1);
            device->SetVolume(b, -300 * k);
            device->SetPan(b, -5000 + 2000 * k);
            if (k == 5) device->SetFrequency(b, 32000);
            device->Play(b, true);
        }
    }
};

double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void BM_MixSixBuffers60s(benchmark::State& state) {
    Scene scene;
    double cpu = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        scene.audio.Advance(kSeconds * 44100);
        cpu += CpuSeconds() - start;
        ++runs;
    }
    const double fraction = cpu / runs / kSeconds;
    state.counters["cpu_fraction_of_real_time_percent"] = fraction * 100.0;
    std::printf("sound mix: six buffers, 60 s of audio in %.2f ms of CPU = %.4f %% of one core\n",
                cpu / runs * 1000.0, fraction * 100.0);
}
BENCHMARK(BM_MixSixBuffers60s)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
