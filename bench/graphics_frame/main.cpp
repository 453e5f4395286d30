// One frame of a full scene at 800 x 600, headless (GL on whatever the offscreen driver
// gives, llvmpipe in CI): a background, ten 400 x 600 character pictures with alpha, a
// message window picture and two text slots, drawn through the slot table and
// presented. Each frame ends with a one-pixel back-buffer read so that the GPU has
// finished it. Prints frames per second and CPU milliseconds per frame, for the whole
// process (a software rasteriser's own threads count there) and for the main thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/graphics/graphics_system.h"

namespace {

double Seconds(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void Paint(Texture& t, std::uint32_t w, std::uint32_t h, bool alpha, std::uint32_t seed) {
    LockedRect r;
    if (!t.Lock(&r)) return;
    for (std::uint32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(r.bits + static_cast<std::size_t>(y) * r.pitch);
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t a = 255;
            if (alpha) {
                // An oval figure with a soft edge, transparent around it.
                float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
                float d = dx * dx + dy * dy;
                a = d < 0.8f ? 255u : d < 1.0f ? static_cast<std::uint32_t>((1.0f - d) * 5 * 255) : 0u;
            }
            row[x] = a << 24 | ((x + seed) & 0xFF) << 16 | ((y * 3 + seed) & 0xFF) << 8 | ((x ^ y) & 0xFF);
        }
    }
    t.Unlock();
}

struct Scene {
    GraphicsSystem gs;
    bool ready = false;

    Scene() {
        if (!gs.Init(plat::kNoWindow, 0, 800, 600, 0)) return;
        gs.CreateImageSlot(0, 800, 600, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
        Paint(gs.m_imageSlots[0], 800, 600, false, 0);
        for (int i = 1; i <= 10; ++i) {
            gs.CreateImageSlot(i, 400, 600, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
            Paint(gs.m_imageSlots[i], 400, 600, true, static_cast<std::uint32_t>(i * 37));
        }
        gs.CreateImageSlot(2048, 800, 150, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
        Paint(gs.m_imageSlots[2048], 800, 150, false, 99);
        gs.m_imageSlots[2048].SetAlpha(180);
        for (int i = 0; i < 2; ++i) {
            TextTexture& t = gs.m_textSlots[i];
            t.Setup(1, "IPAGothic", 24, 0, 0);
            gs.CreateTextSlot(i, 720, 120, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
            t.Fill(0, 0, 0, 0);
            for (int line = 0; line < 4; ++line)
                t.DrawText(0, line * 28, "The quick brown fox jumps over the lazy dog.");
        }
        ready = true;
    }

    void Frame() {
        GraphicsDevice& d = gs.m_device;
        d.BeginScene(1);
        auto draw = [&](int slot, float x, float y) {
            Texture& t = gs.m_imageSlots[slot];
            gs.DrawImageSlot(slot, x, y, 0, static_cast<int>(t.m_textureWidth),
                             static_cast<int>(t.m_textureHeight), 0, 0, static_cast<float>(t.m_imageWidth),
                             static_cast<float>(t.m_imageHeight), 1, 1, 1, 0, 0, 0, 9990, 9990);
        };
        draw(0, 0, 0);
        for (int i = 1; i <= 10; ++i) draw(i, static_cast<float>((i - 1) * 40), 0);
        draw(2048, 0, 450);
        for (int i = 0; i < 2; ++i) {
            TextTexture& t = gs.m_textSlots[i];
            gs.DrawTextSlot(i, 40 + i, 465 + i, 0, static_cast<int>(t.m_textureWidth),
                            static_cast<int>(t.m_textureHeight), 0, 0, 720, 120, 1, 1, 1, 0, 0, 0, 9990,
                            9990);
        }
        d.EndScene(1);
        std::uint8_t pixel[3];
        d.CaptureBackBuffer(pixel, 0, 0, 1, 1);
    }
};

void BM_FullSceneFrame(benchmark::State& state) {
    static Scene scene;
    if (!scene.ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    scene.Frame();  // uploads every texture once
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID),
                 main0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    std::int64_t frames = 0;
    for (auto _ : state) {
        scene.Frame();
        ++frames;
    }
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0,
                 mainCpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - main0;
    state.counters["fps"] = frames / wall;
    state.counters["cpu_ms_per_frame"] = cpu / frames * 1000.0;
    state.counters["main_thread_cpu_ms_per_frame"] = mainCpu / frames * 1000.0;
    std::printf(
        "graphics frame: 800 x 600, background, 10 characters, window and 2 texts: %.1f frames/s, "
        "%.2f ms CPU per frame (main thread %.2f ms)\n",
        frames / wall, cpu / frames * 1000.0, mainCpu / frames * 1000.0);
}
BENCHMARK(BM_FullSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
