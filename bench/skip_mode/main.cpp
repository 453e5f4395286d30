// Skip mode over a long script, as a player sees it: the sample game's window, pictures
// and message window under Xvfb (SDL's x11 driver, GL on Mesa's llvmpipe), with a start
// script of PAGES pages of narration and speech over the garden, read for the first time
// with skipping of unread text allowed. The engine runs in-process in a child per round,
// through the real main loop, from skip mode switched on until the last page shows.
// Prints min / median / max of pages per second, frames per second, pages per frame, the
// wall time of a turn that ran a frame, the share of the run the loop spent in the turns
// without a frame (waiting for messages, or serving them) and the CPU of the game process
// (all its threads, the rasteriser's too) in % of one core.
// bench_skip_mode [ROUNDS] [PAGES]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/figures.h"
#include "bench/common/xvfb.h"
#include "engine/core/engine.h"
#include "engine/shell/program.h"
#include "tools/sct/sct_assembler.h"

namespace {

namespace fs = std::filesystem;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The garden, then the pages; the last one stays.
std::string LongScript(int pages) {
    std::string source = "80:20 u16 0\n32:0 u16 1 z\"bg_garden\"\n";
    for (int i = 1; i <= pages; ++i) {
        const std::string n = std::to_string(i);
        if (i % 2)
            source +=
                "0:0 z\"" + n + "ページ目。石畳の小道が奥へと続き、どこからか水の音が聞こえてくる。\"\n";
        else
            source += "0:2 z\"＄α," + n + "ページ目だ。思っていたより、ずっと広いな。\"\n";
    }
    return source;
}

struct Round {
    double pages = 0, seconds = 0, frames = 0, cpu = 0;
    double frameMs = 0;       // median wall time of a turn that ran a frame
    double betweenShare = 0;  // of the run, in turns that ran no frame
    bool done = false;
};

// In the child: one run of the game from skip mode on to the last page.
Round PlayOnce(const std::string& dir, int pages) {
    Round r;
    if (chdir(dir.c_str()) != 0) return r;
    auto engine = std::make_unique<Engine>();
    SetTheEngine(engine.get());
    engine->m_self = engine.get();
    if (!engine->Init(0)) return r;
    // Unread text is skipped too.
    engine->m_vars.m_sys[40] = 1;
    // The garden and the first page come up first.
    const double settle = Now() + 2.0;
    while (Now() < settle && MainLoopTurn(*engine)) {
    }
    const std::uint32_t firstRecord = engine->m_script.m_position.currentMessageRecord;
    engine->m_textBox.m_skipMode = 1;
    const double t0 = Now(), c0 = CpuSeconds();
    std::uint32_t lastFrame = engine->m_frameTime;
    int frames = 0;
    const double end = t0 + 120.0;
    std::uint32_t record = firstRecord;
    std::vector<double> frameTurns;
    double between = 0;
    for (double turn = Now(); turn < end; turn = Now()) {
        if (!MainLoopTurn(*engine)) break;
        const double spent = Now() - turn;
        if (engine->m_frameTime != lastFrame) {
            lastFrame = engine->m_frameTime;
            ++frames;
            frameTurns.push_back(spent * 1000.0);
        } else {
            between += spent;
        }
        record = engine->m_script.m_position.currentMessageRecord;
        if (engine->m_textBox.m_skipMode == 0) break;
        // The last page: the record count less one.
        if (static_cast<std::int32_t>(record) + 1 >= engine->m_script.RecordCount()) {
            r.done = true;
            break;
        }
    }
    r.seconds = Now() - t0;
    r.cpu = 100.0 * (CpuSeconds() - c0) / r.seconds;
    r.frames = frames;
    std::sort(frameTurns.begin(), frameTurns.end());
    if (!frameTurns.empty()) r.frameMs = frameTurns[frameTurns.size() / 2];
    r.betweenShare = 100.0 * between / r.seconds;
    r.pages = static_cast<double>(record - firstRecord);
    (void)pages;
    engine->Shutdown();
    return r;
}

void Print(const char* what, const char* unit, std::vector<double> v) {
    bench::PrintFigures(what, unit, std::move(v), 24, 2);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int pages = argc > 2 ? std::max(10, std::atoi(argv[2])) : 3000;
    char scratch[] = "/tmp/bench_skip_mode.XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    const std::string game = std::string(scratch) + "/game";
    fs::copy(DEMO_GAME_DIR, game, fs::copy_options::recursive);
    std::string error;
    const std::vector<std::uint8_t> bytes = sct::AssembleToBytes(LongScript(pages), &error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fs::create_directories(game + "/script");
    std::ofstream(game + "/script/start.sct", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    pid_t xvfb = -1;
    const std::string display = bench::StartXvfb(&xvfb);
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }

    std::vector<double> pagesPerSecond, framesPerSecond, pagesPerFrame, frameMs, between, cpu;
    for (int round = 0; round < rounds; ++round) {
        fs::remove_all(game + "/save");
        int result[2];
        if (pipe(result) != 0) return 1;
        pid_t child = fork();
        if (child == 0) {
            close(result[0]);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("XDG_RUNTIME_DIR", scratch, 1);
            std::freopen("/dev/null", "w", stderr);
            const Round r = PlayOnce(game, pages);
            if (write(result[1], &r, sizeof r) != sizeof r) _exit(1);
            _exit(0);
        }
        close(result[1]);
        Round r;
        const bool ok = read(result[0], &r, sizeof r) == sizeof r;
        close(result[0]);
        waitpid(child, nullptr, 0);
        if (!ok || r.seconds <= 0 || r.frames <= 0) {
            std::fprintf(stderr, "round %d: no result\n", round + 1);
            continue;
        }
        std::fprintf(stderr, "round %d: %.0f pages in %.2f s%s\n", round + 1, r.pages, r.seconds,
                     r.done ? "" : " (did not reach the last page)");
        pagesPerSecond.push_back(r.pages / r.seconds);
        framesPerSecond.push_back(r.frames / r.seconds);
        pagesPerFrame.push_back(r.pages / r.frames);
        frameMs.push_back(r.frameMs);
        between.push_back(r.betweenShare);
        cpu.push_back(r.cpu);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    fs::remove_all(scratch);

    std::printf("Skip mode over %d pages under Xvfb (x11 driver, llvmpipe), %d rounds; min / median / max\n",
                pages, rounds);
    Print("pages per second", "", pagesPerSecond);
    Print("frames per second", "", framesPerSecond);
    Print("pages per frame", "", pagesPerFrame);
    Print("turn with a frame", "ms (median of the run)", frameMs);
    Print("turns without a frame", "% of the run", between);
    Print("CPU", "% of a core", cpu);
    return 0;
}
