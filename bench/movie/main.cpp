// Movie costs at 640 x 480: decoding a generated MPEG-4 movie with sound into 24-bit
// frames (every frame due at once on a clock set far ahead), and the texture renderer's
// hand-over of one frame (the decode thread's copy into the system texture and the main
// thread's upload into the drawn one), headless. Prints frames per second and the share
// of one core that 30 frames per second would take.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/graphics_system.h"
#include "engine/movie/texture_renderer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/movie.h"
#include "tools/moviegen/movie_fixture.h"

namespace {

// At the 30 frames per second that MakeMovie sets, 90 frames last three seconds. Both benchmarks
// share the size, so their costs per frame can be compared.
constexpr int kWidth = 640, kHeight = 480, kFrames = 90;

// Reads the CPU time of the whole process, not of the calling thread, so work done on a decode
// thread is counted too. The difference between two readings can therefore exceed the wall time
// between them.
double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Accepts any format and ignores the pixels, so that the decode figure holds no cost for drawing
// or copying a frame.
class Counter : public plat::VideoSink {
public:
    bool CheckFormat(const plat::VideoFormat&) override { return true; }
    bool SetFormat(const plat::VideoFormat&) override { return true; }
    bool RenderFrame(const std::uint8_t*, std::size_t) override {
        ++frames;
        return true;
    }
    // Atomic because frames may arrive on another thread than the one that reads the total.
    std::atomic<int> frames{0};
};

// A failed write is only printed and the path is returned all the same; the benchmark then reports
// the error when it opens the movie.
std::string MakeMovie() {
    const std::string path = (std::filesystem::temp_directory_path() / "bench_movie_640.avi").string();
    moviegen::MovieSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = kFrames;
    spec.fps = 30;
    spec.toneHz = 440.0;
    spec.painter = moviegen::OpeningPainter();
    std::string error;
    if (!moviegen::WriteMovie(path, spec, &error)) std::fprintf(stderr, "bench_movie: %s\n", error.c_str());
    return path;
}

void BM_Decode640x480(benchmark::State& state) {
    const std::string path = MakeMovie();
    plat::ManualClock clock;
    // The clock is a local object, so it has to be taken out again with SetClock(nullptr) before
    // this function returns.
    plat::SetClock(&clock);
    plat::NullAudio audio;
    plat::AudioDevice* device = audio.Open(plat::kNoWindow);
    double cpu = 0, wall = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        std::string why;
        // Opening and connecting stay outside the span from c0 and t0, but the library's own time
        // per iteration includes them.
        auto stream = plat::Movies().Open({path, 0, 0}, &why);
        if (!stream) {
            state.SkipWithError(why.c_str());
            // Leaves the loop rather than the function, so the device, the clock and the file are
            // still cleaned up below.
            break;
        }
        Counter sink;
        stream->ConnectVideo(&sink, &why);
        stream->ConnectAudio(device);
        const double c0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        stream->Run();
        // The jump comes after Run, while the stream is already playing; until then the manual
        // clock stands still.
        clock.Advance(3600 * 1000);
        std::int32_t code = 0;
        // Repeats until the first event arrives, whatever its code.
        while (!stream->GetEvent(&code, 100)) {
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += CpuSeconds() - c0;
        frames += sink.frames;
    }
    audio.Close(device);
    plat::SetClock(nullptr);
    std::filesystem::remove(path);
    // Without a single frame the divisions below would have a zero divisor.
    if (frames == 0) return;
    // For example, 2 ms per frame times 30 frames is 60 ms of CPU in each second, printed as 6.0
    // %.
    const double cpuPerFrame = cpu / static_cast<double>(frames);
    state.counters["frames_per_second"] = static_cast<double>(frames) / wall;
    std::printf(
        "movie decode: 640 x 480 MPEG-4 with sound, %.0f frames/s, %.2f ms CPU per frame = %.1f %% "
        "of one core at 30 frames/s\n",
        static_cast<double>(frames) / wall, cpuPerFrame * 1000.0, cpuPerFrame * 30.0 * 100.0);
}
BENCHMARK(BM_Decode640x480)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RendererHandOver640x480(benchmark::State& state) {
    GraphicsSystem gs;
    if (!gs.Init(plat::kNoWindow, 0, 800, 600, 0)) {
        state.SkipWithError("no device");
        return;
    }
    TextureRenderer renderer;
    renderer.SetDevice(gs.m_device.Device());
    renderer.SetMediaType({plat::VideoLayout::kRgb24, kWidth, kHeight});
    // The stride is read only after SetMediaType has been given the format. At three bytes a pixel
    // a row holds 1,920 bytes of picture, so 480 rows need at least 921,600.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(renderer.m_stride) * kHeight);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 31);
    double cpu = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const double c0 = CpuSeconds();
        // Copy and upload run here one after the other on one thread, so the figure is their sum
        // without any waiting between threads.
        renderer.DoRenderSample(frame.data(), frame.size());
        renderer.UploadFrame();
        cpu += CpuSeconds() - c0;
        ++n;
    }
    const double perFrame = cpu / static_cast<double>(n);
    std::printf(
        "movie renderer: one 640 x 480 frame copied and uploaded in %.3f ms CPU = %.1f %% of one core "
        "at 30 frames/s\n",
        perFrame * 1000.0, perFrame * 30.0 * 100.0);
}
BENCHMARK(BM_RendererHandOver640x480)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
