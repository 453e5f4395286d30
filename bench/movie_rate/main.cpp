// The full-screen movie at its own rate: a generated 60 frames-per-second film with sound,
// played from the movie archive by the sample road (the script's movie command, the decode
// thread, the full-screen player and the main loop with its waits), in-process on the
// window system SDL_VIDEODRIVER names (offscreen unless set; x11 with DISPLAY runs it under
// X). Per round: the frames shown of the frames decoded; over all shown frames: how late
// each reached the screen after its time in the film. Prints min / median / max.
// bench_movie_rate [ROUNDS] [SECONDS]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/figures.h"
#include "engine/core/engine.h"
#include "engine/movie/texture_renderer.h"
#include "engine/shell/program.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "tools/moviegen/movie_fixture.h"
#include "tools/pac/pac_archive.h"
#include "tools/sct/sct_assembler.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFps = 60;

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// What one round saw: the film time of every frame the renderer took (in order), and the
// moments at which the player put a new frame on the screen (in order).
struct Record {
    std::mutex lock;
    double runAt = 0;
    int decoded = 0;
    std::vector<double> takenDue;
    // When each taken frame reached the renderer, and when the renderer had it ready.
    std::vector<double> takenAt;
    std::vector<double> readyAt;
    std::vector<double> shownAt;
};

// Passes the frames to the player's renderer and notes which it took; a frame that came
// while the last one still waited is dropped by the renderer and never shown.
class RecordingSink : public plat::VideoSink {
public:
    RecordingSink(plat::VideoSink* inner, plat::MovieStream* stream, Record* record)
        : m_inner(inner),
          m_renderer(dynamic_cast<TextureRenderer*>(inner)),
          m_stream(stream),
          m_record(record) {}
    bool CheckFormat(const plat::VideoFormat& f) override { return m_inner->CheckFormat(f); }
    bool SetFormat(const plat::VideoFormat& f) override { return m_inner->SetFormat(f); }
    bool RenderFrame(const std::uint8_t* data, std::size_t bytes) override {
        const double at = Seconds(Clock::now());
        const double due = static_cast<double>(m_stream->Position()) / plat::kMovieUnitsPerSecond;
        const std::uint32_t dropped = m_renderer ? m_renderer->m_dropped : 0;
        const bool ok = m_inner->RenderFrame(data, bytes);
        const double ready = Seconds(Clock::now());
        std::lock_guard<std::mutex> guard(m_record->lock);
        ++m_record->decoded;
        if (ok && (!m_renderer || m_renderer->m_dropped == dropped)) {
            m_record->takenDue.push_back(due);
            m_record->takenAt.push_back(at);
            m_record->readyAt.push_back(ready);
        }
        return ok;
    }

private:
    plat::VideoSink* m_inner;
    TextureRenderer* m_renderer;
    plat::MovieStream* m_stream;
    Record* m_record;
};

class RecordingStream : public plat::ForwardingMovieStream {
public:
    RecordingStream(std::unique_ptr<plat::MovieStream> inner, Record* record)
        : ForwardingMovieStream(std::move(inner)), m_record(record) {}
    // The stream feeds the sink: it goes first.
    ~RecordingStream() override { m_inner.reset(); }
    bool ConnectVideo(plat::VideoSink* sink, std::string* why) override {
        m_sink = std::make_unique<RecordingSink>(sink, m_inner.get(), m_record);
        return m_inner->ConnectVideo(m_sink.get(), why);
    }
    bool Run() override {
        {
            std::lock_guard<std::mutex> guard(m_record->lock);
            m_record->runAt =
                Seconds(Clock::now()) - static_cast<double>(m_inner->Position()) / plat::kMovieUnitsPerSecond;
        }
        return m_inner->Run();
    }

private:
    std::unique_ptr<RecordingSink> m_sink;
    Record* m_record;
};

class RecordingMovies : public plat::MovieSystem {
public:
    RecordingMovies(plat::MovieSystem* real, Record* record) : m_real(real), m_record(record) {}
    std::unique_ptr<plat::MovieStream> Open(const plat::MovieFile& file, std::string* why) override {
        std::unique_ptr<plat::MovieStream> inner = m_real->Open(file, why);
        if (!inner) return nullptr;
        return std::make_unique<RecordingStream>(std::move(inner), m_record);
    }

private:
    plat::MovieSystem* m_real;
    Record* m_record;
};

bool MakeGame(const std::string& dir, int seconds, std::string* error) {
    fs::create_directories(dir + "/script");
    const std::string film = dir + "/film.avi";
    moviegen::MovieSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.fps = kFps;
    spec.frames = kFps * seconds;
    spec.toneHz = 440.0;
    spec.sampleRate = 44100;
    spec.painter = moviegen::OpeningPainter();
    if (!moviegen::WriteMovie(film, spec, error)) return false;
    std::vector<std::uint8_t> bytes;
    if (!pac::ReadFile(film, &bytes)) return *error = "cannot read the film", false;
    fs::remove(film);
    if (!pac::Write(dir + "/mov.pac", {{"film", bytes}}, error)) return false;
    const std::string system = "[GAMESYSTEM]\r\n[END]\r\n";
    if (!pac::Write(dir + "/srp.pac", {{"_system", std::vector<std::uint8_t>(system.begin(), system.end())}},
                    error))
        return false;
    const std::vector<std::uint8_t> script = sct::AssembleToBytes(
        "32:300 u8 0 u16 0 z\"film\"\n"
        "0:0 z\"end\"\n",
        error);
    if (script.empty()) return false;
    return pac::WriteFile(dir + "/script/start.sct", script) || (*error = "cannot write the script", false);
}

struct Round {
    int decoded = 0;
    int shown = 0;
    std::vector<double> lateMs;
    std::vector<double> handOverMs;
    std::vector<double> copyMs;
    std::vector<double> mainThreadMs;
};

bool PlayOnce(double timeoutSeconds, Round* out) {
    Record record;
    plat::MovieSystem* real = &plat::Movies();
    RecordingMovies movies(real, &record);
    plat::SetMovies(&movies);
    auto engine = std::make_unique<Engine>();
    SetTheEngine(engine.get());
    engine->m_self = engine.get();
    std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "bench-movie-rate");
    if (!engine->Init(0)) {
        plat::SetMovies(nullptr);
        return false;
    }
    // Watches the player's count of frames put on the screen, 10 000 times a second.
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        std::uint32_t last = 0;
        while (watching) {
            const std::uint32_t n = engine->m_moviePlayer.m_framesShown.load();
            if (n > last) {
                const double now = Seconds(Clock::now());
                std::lock_guard<std::mutex> guard(record.lock);
                for (; last < n; ++last) record.shownAt.push_back(now);
            }
            if (n < last) last = n;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    bool started = false;
    const auto end = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < end && MainLoopTurn(*engine)) {
        if (engine->m_moviePlayer.m_playing) started = true;
        if (started && !engine->m_moviePlayer.m_playing) break;
    }
    watching = false;
    watcher.join();
    engine->Shutdown();
    engine->m_graphics.Release(1);
    engine.reset();
    // The quit that the window's end posted is not the next round's.
    plat::Message message;
    while (plat::Windows().PeekMessage(&message)) {
    }
    SetTheEngine(nullptr);
    plat::SetMovies(nullptr);
    std::lock_guard<std::mutex> guard(record.lock);
    out->decoded = record.decoded;
    out->shown = static_cast<int>(record.shownAt.size());
    const std::size_t n = std::min(record.shownAt.size(), record.takenDue.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double due = record.runAt + record.takenDue[i];
        out->lateMs.push_back((record.shownAt[i] - due) * 1000.0);
        out->handOverMs.push_back((record.takenAt[i] - due) * 1000.0);
        out->copyMs.push_back((record.readyAt[i] - record.takenAt[i]) * 1000.0);
        out->mainThreadMs.push_back((record.shownAt[i] - record.readyAt[i]) * 1000.0);
    }
    return started;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string dir =
        (fs::temp_directory_path() / ("bench_movie_rate_" + std::to_string(getpid()))).string();
    std::string error;
    if (!MakeGame(dir, seconds, &error)) {
        std::fprintf(stderr, "bench_movie_rate: %s\n", error.c_str());
        return 1;
    }
    if (chdir(dir.c_str()) != 0) return 1;
    // The game's own lines (definition files the bare game lacks) are not the figures.
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    std::vector<double> shownShare, shownCount, decodedCount, late, handOver, copy, mainThread;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        if (!PlayOnce(seconds + 20.0, &round)) {
            std::printf("bench_movie_rate: the film did not play\n");
            break;
        }
        std::printf("round %d: %d of %d frames shown\n", r + 1, round.shown, round.decoded);
        decodedCount.push_back(round.decoded);
        shownCount.push_back(round.shown);
        if (round.decoded > 0) shownShare.push_back(100.0 * round.shown / round.decoded);
        late.insert(late.end(), round.lateMs.begin(), round.lateMs.end());
        handOver.insert(handOver.end(), round.handOverMs.begin(), round.handOverMs.end());
        copy.insert(copy.end(), round.copyMs.begin(), round.copyMs.end());
        mainThread.insert(mainThread.end(), round.mainThreadMs.begin(), round.mainThreadMs.end());
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    std::printf(
        "full-screen film, 640 x 480 at %d frames/s with sound, %d s, %s driver, %d rounds (min / median / "
        "max):\n",
        kFps, seconds, std::getenv("SDL_VIDEODRIVER"), rounds);
    const auto Print = [](const char* what, const char* unit, const std::vector<double>& v) {
        bench::PrintFigures(what, unit, v, 40, 2);
    };
    Print("frames decoded", "", decodedCount);
    Print("frames shown", "", shownCount);
    Print("frames shown of frames decoded", "%", shownShare);
    Print("shown frame late after its time (all)", "ms", late);
    Print("  of it: to the renderer (decode thread)", "ms", handOver);
    Print("  of it: into the renderer's texture", "ms", copy);
    Print("  of it: to the screen (main thread)", "ms", mainThread);
    return 0;
}
