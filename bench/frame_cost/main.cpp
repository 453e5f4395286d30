// What the game costs while it waits for a click, against a bare SDL + OpenGL program of
// the same window size that clears and presents at 30 frames per second. Both run under
// Xvfb (SDL's x11 driver, GL on Mesa's llvmpipe), one after the other, in every round:
// - exec to the first presented frame (the first damage of the window after it is made);
// - CPU of the process while the sample game waits for a click on its first page (the
//   click-wait icon animating), with its share by thread (main, llvmpipe, audio, other),
//   and the frames it presents per second meanwhile;
// - peak resident memory there, beside the decoded bytes of the pictures and text slots
//   in use (counted by the engine itself, run headless on the same game);
// - a click to the next page on screen (the bare program: to its new clear colour);
// - the peak memory of the bare program when it also draws one picture, blended: what the
//   driver alone asks of any program that shows a picture through GL.
// Prints min / median / max of each figure and the goals against the anchors.
// bench_frame_cost [ROUNDS] [IDLE_SECONDS] [GAME_PROGRAM (another build of belmoran)]
// The engine's headers come before X11's, whose macros (None, Status) would clash.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/figures.h"
#include "bench/common/xvfb.h"
#include "engine/core/engine.h"
#include "engine/shell/program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string g_scratch;

// A fresh copy of the game folder, so every start is a first start with the same saves.
std::string FreshGame(const std::string& name) {
    std::string dir = g_scratch + "/" + name;
    fs::remove_all(dir);
    fs::copy(DEMO_GAME_DIR, dir, fs::copy_options::recursive);
    return dir;
}

struct Child {
    pid_t pid = -1;
    double started = 0;
};

Child Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
            const std::string& display) {
    Child c;
    c.started = Now();
    c.pid = fork();
    if (c.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // No desktop dialogs: the first start's name entry and display test are skipped.
        setenv("GDK_BACKEND", "wayland", 1);
        setenv("WAYLAND_DISPLAY", "bench-none", 1);
        setenv("XDG_RUNTIME_DIR", g_scratch.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (g_scratch + "/config").c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return c;
}

void Stop(Child& c) {
    if (c.pid <= 0) return;
    kill(c.pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(c.pid, nullptr, WNOHANG) == c.pid) {
            c.pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    c.pid = -1;
}

// User plus system CPU seconds in a stat file of /proc: a process's with all its threads,
// or one thread's.
double StatCpuSeconds(const std::string& path) {
    std::ifstream f(path);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::size_t p = close + 2;
    while (p < s.size()) {
        std::size_t q = s.find(' ', p);
        if (q == std::string::npos) q = s.size();
        fields.push_back(s.substr(p, q - p));
        p = q + 1;
    }
    if (fields.size() < 13) return 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / tick;
}

double CpuSeconds(pid_t pid) { return StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat"); }

// CPU seconds of a process's threads, summed by kind: the main thread, llvmpipe's
// rasteriser threads, SDL's audio thread and the rest.
std::map<std::string, double> ThreadCpuSeconds(pid_t pid) {
    std::map<std::string, double> kinds{{"main", 0}, {"llvmpipe", 0}, {"audio", 0}, {"other", 0}};
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(task, error)) {
        const std::string tid = entry.path().filename().string();
        std::ifstream f(entry.path() / "comm");
        std::string name;
        std::getline(f, name);
        const std::string kind = tid == std::to_string(pid)       ? "main"
                                 : name.rfind("llvmpipe", 0) == 0 ? "llvmpipe"
                                 : name.rfind("SDLAudio", 0) == 0 ? "audio"
                                                                  : "other";
        kinds[kind] += StatCpuSeconds((entry.path() / "stat").string());
    }
    return kinds;
}

double PeakResidentMb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Windows of a program that has ended take their damage objects with them.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class Observer {
public:
    bool Open(const std::string& display) {
        XSetErrorHandler(IgnoreXError);
        m_display = XOpenDisplay(display.c_str());
        if (!m_display) return false;
        int error = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error)) return false;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        return true;
    }
    ~Observer() { Close(); }
    void Close() {
        if (m_display) XCloseDisplay(m_display);
        m_display = nullptr;
    }

    // Forgets the windows of an earlier program.
    void Reset() {
        for (auto& [w, d] : m_damage) XDamageDestroy(m_display, d);
        m_damage.clear();
        m_window = 0;
        Drain(0);
    }

    // Waits for the first damage of a window of kWidth x kHeight; its time, or 0.
    double WaitFirstPresent(double timeout) {
        const double end = Now() + timeout;
        while (Now() < end) {
            double t = 0;
            if (Pump(end - Now(), &t) && t) return t;
        }
        return 0;
    }

    // Damage events within the time; each is one present (or more that came together).
    int CountPresents(double seconds) {
        int n = 0;
        const double end = Now() + seconds;
        while (Now() < end) {
            double t = 0;
            if (Pump(end - Now(), &t) && t) ++n;
        }
        return n;
    }

    bool Grab(std::vector<std::uint32_t>* out) {
        if (!m_window) return false;
        XImage* image = XGetImage(m_display, m_window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image) return false;
        out->resize(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                (*out)[static_cast<std::size_t>(y) * kWidth + x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return true;
    }

    // Pixels that change while nothing is asked of the program (the animated icon),
    // grown by two pixels.
    std::vector<std::uint8_t> IdleMask(double seconds) {
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(kWidth) * kHeight, 0);
        std::vector<std::uint32_t> first, now;
        if (!Grab(&first)) return mask;
        const double end = Now() + seconds;
        while (Now() < end) {
            double t = 0;
            if (!Pump(end - Now(), &t) || !t || !Grab(&now)) continue;
            for (std::size_t i = 0; i < now.size(); ++i)
                if (now[i] != first[i]) mask[i] = 1;
        }
        std::vector<std::uint8_t> grown = mask;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!mask[static_cast<std::size_t>(y) * kWidth + x]) continue;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        int xx = x + dx, yy = y + dy;
                        if (xx >= 0 && yy >= 0 && xx < kWidth && yy < kHeight)
                            grown[static_cast<std::size_t>(yy) * kWidth + xx] = 1;
                    }
            }
        return grown;
    }

    // Clicks at (x, y) of the window and waits for a present that changes a pixel outside
    // the mask; the seconds it took, or a negative value.
    double ClickToChange(int x, int y, const std::vector<std::uint8_t>& mask, double timeout) {
        std::vector<std::uint32_t> before, now;
        Drain(0);
        if (!Grab(&before)) return -1;
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(m_display, -1, rx, ry, CurrentTime);
        XSync(m_display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        Drain(0);
        if (!Grab(&before)) return -1;
        const double start = Now();
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
        const double end = start + timeout;
        while (Now() < end) {
            double t = 0;
            if (!Pump(end - Now(), &t) || !t || !Grab(&now)) continue;
            for (std::size_t i = 0; i < now.size(); ++i)
                if (!mask[i] && now[i] != before[i]) return t - start;
        }
        return -1;
    }

private:
    // Handles the events that came within the time; sets *damaged to the time of a
    // damage of the program's window. False when nothing came.
    bool Pump(double seconds, double* damaged) {
        *damaged = 0;
        if (!XPending(m_display)) {
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            if (poll(&p, 1, std::max(0, static_cast<int>(seconds * 1000))) <= 0) return false;
        }
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            if (e.type == CreateNotify) {
                Window w = e.xcreatewindow.window;
                if (!m_damage.count(w)) {
                    m_damage[w] = XDamageCreate(m_display, w, XDamageReportNonEmpty);
                    m_sizes[w] = {e.xcreatewindow.width, e.xcreatewindow.height};
                }
            } else if (e.type == ConfigureNotify) {
                m_sizes[e.xconfigure.window] = {e.xconfigure.width, e.xconfigure.height};
            } else if (e.type == m_damageEvent + XDamageNotify) {
                auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                XDamageSubtract(m_display, d->damage, None, None);
                auto size = m_sizes[d->drawable];
                if (size.first == kWidth && size.second == kHeight) {
                    m_window = d->drawable;
                    *damaged = Now();
                }
            }
        }
        return true;
    }

    void Drain(double seconds) {
        double t = 0;
        while (Pump(seconds, &t)) {
        }
    }

    Display* m_display = nullptr;
    int m_damageEvent = 0;
    std::map<Window, Damage> m_damage;
    std::map<Window, std::pair<int, int>> m_sizes;
    Window m_window = 0;
};

// The decoded bytes (width x height x 4) of every image and text slot that holds a
// picture once the sample game shows its first page, from the engine run headless.
double DecodedBytesInUse(double seconds) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string dir = FreshGame("headless");
        if (chdir(dir.c_str()) != 0) _exit(1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        auto engine = std::make_unique<Engine>();
        SetTheEngine(engine.get());
        engine->m_self = engine.get();
        double bytes = 0;
        if (engine->Init(0)) {
            const double end = Now() + seconds;
            while (Now() < end && MainLoopTurn(*engine)) {
            }
            const GraphicsSystem& g = engine->m_graphics;
            for (const auto& t : g.m_imageSlots)
                if (t.Gpu()) bytes += 4.0 * t.m_imageWidth * t.m_imageHeight;
            for (const auto& t : g.m_textSlots)
                if (t.Gpu()) bytes += 4.0 * t.m_imageWidth * t.m_imageHeight;
        }
        if (write(fds[1], &bytes, sizeof bytes) != sizeof bytes) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double bytes = 0;
    if (read(fds[0], &bytes, sizeof bytes) != sizeof bytes) bytes = 0;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return bytes;
}

struct Figures {
    std::vector<double> start, cpu, fps, memory, click;
    std::map<std::string, std::vector<double>> threads;
};

void Print(const char* what, const char* unit, std::vector<double> v) {
    bench::PrintFigures(what, unit, std::move(v), 34, 3);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double idle = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5.0;
    const std::string gameProgram = argc > 3 ? argv[3] : BELMORAN_PROGRAM;
    char scratch[] = "/tmp/bench_frame_cost.XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    g_scratch = scratch;
    fs::create_directories(g_scratch + "/config");

    const double decoded = DecodedBytesInUse(9.0);
    std::fprintf(stderr, "decoded bytes in use counted\n");

    pid_t xvfb = -1;
    const std::string display = bench::StartXvfb(&xvfb);
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    Observer screen;
    if (!screen.Open(display)) {
        std::fprintf(stderr, "cannot open %s with the damage extension\n", display.c_str());
        kill(xvfb, SIGTERM);
        return 1;
    }

    Figures bare, game;
    std::vector<double> pictureMemory;
    for (int round = 0; round < rounds; ++round) {
        // The anchor.
        screen.Reset();
        Child b = Spawn(BARE_PROGRAM, {std::to_string(kWidth), std::to_string(kHeight)}, g_scratch, display);
        double first = screen.WaitFirstPresent(10);
        if (first) bare.start.push_back(first - b.started);
        screen.CountPresents(1.0);
        double cpu0 = CpuSeconds(b.pid), t0 = Now();
        int presents = screen.CountPresents(idle);
        double span = Now() - t0;
        bare.cpu.push_back(100.0 * (CpuSeconds(b.pid) - cpu0) / span);
        bare.fps.push_back(presents / span);
        bare.memory.push_back(PeakResidentMb(b.pid));
        std::vector<std::uint8_t> none(static_cast<std::size_t>(kWidth) * kHeight, 0);
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(37 * (i + 1)));
            double c = screen.ClickToChange(400, 200, none, 2.0);
            if (c >= 0) bare.click.push_back(c);
        }
        Stop(b);
        screen.Reset();
        Child p = Spawn(BARE_PROGRAM, {std::to_string(kWidth), std::to_string(kHeight), "picture"}, g_scratch,
                        display);
        if (screen.WaitFirstPresent(10)) {
            screen.CountPresents(2.0);
            pictureMemory.push_back(PeakResidentMb(p.pid));
        }
        Stop(p);
        std::fprintf(stderr, "round %d: bare program measured\n", round + 1);

        // The game: its opening movie plays and ends, the garden fades in and the first
        // page uncovers; then it waits for a click.
        screen.Reset();
        std::string dir = FreshGame("game");
        Child g = Spawn(gameProgram, {}, dir, display);
        first = screen.WaitFirstPresent(20);
        if (first) game.start.push_back(first - g.started);
        screen.CountPresents(7.0);
        cpu0 = CpuSeconds(g.pid);
        const std::map<std::string, double> threads0 = ThreadCpuSeconds(g.pid);
        t0 = Now();
        presents = screen.CountPresents(idle);
        span = Now() - t0;
        game.cpu.push_back(100.0 * (CpuSeconds(g.pid) - cpu0) / span);
        for (const auto& [kind, seconds] : ThreadCpuSeconds(g.pid)) {
            const auto was = threads0.find(kind);
            game.threads[kind].push_back(100.0 * (seconds - (was == threads0.end() ? 0.0 : was->second)) /
                                         span);
        }
        game.fps.push_back(presents / span);
        game.memory.push_back(PeakResidentMb(g.pid));
        std::vector<std::uint8_t> mask = screen.IdleMask(1.5);
        double c = screen.ClickToChange(400, 200, mask, 3.0);
        if (c >= 0) game.click.push_back(c);
        Stop(g);
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }
    screen.Close();
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    fs::remove_all(g_scratch);

    std::printf("Frame cost under Xvfb (x11 driver, llvmpipe), %d x %d, %d rounds; min / median / max\n",
                kWidth, kHeight, rounds);
    const char* units[5] = {"s", "% of a core", "", "MB", "s"};
    const char* bareNames[5] = {"exec to first present", "CPU", "presents per second", "peak resident memory",
                                "click to present"};
    const char* gameNames[5] = {"exec to first present", "CPU while waiting",
                                "presents per second while waiting", "peak resident memory",
                                "click to the next page on screen"};
    for (int program = 0; program < 2; ++program) {
        const Figures& f = program == 0 ? bare : game;
        std::printf("%s\n", program == 0 ? "bare SDL + GL, clear and present at 30 fps:"
                                         : "belmoran, sample game, first page waiting for a click:");
        const std::vector<double>* rows[5] = {&f.start, &f.cpu, &f.fps, &f.memory, &f.click};
        for (int i = 0; i < 5; ++i) {
            Print(program == 0 ? bareNames[i] : gameNames[i], units[i], *rows[i]);
            if (program == 1 && i == 1)
                for (const char* kind : {"main", "llvmpipe", "audio", "other"}) {
                    const auto found = f.threads.find(kind);
                    Print((std::string("  of it, ") + kind + " thread(s)").c_str(), units[i],
                          found == f.threads.end() ? std::vector<double>{} : found->second);
                }
        }
    }
    std::printf("bare SDL + GL drawing one %d x %d picture, blended, at 30 fps:\n", kWidth, kHeight);
    Print("peak resident memory", "MB", pictureMemory);
    std::printf("  decoded pictures and text slots in use: %.1f MB\n", decoded / (1024.0 * 1024.0));
    const double cpuGoal = 0.15 * Median(bare.cpu);
    const double memoryGoal = Median(bare.memory) + 1.5 * decoded / (1024.0 * 1024.0);
    const double startGoal = 1.2 * Median(bare.start);
    const double clickGoal = 1.5 * Median(bare.click);
    auto verdict = [](double value, double goal) { return value <= goal ? "met" : "NOT met"; };
    std::printf("goals (medians against the anchors of this run):\n");
    std::printf("  CPU %.2f %% <= 0.15 x bare = %.2f %%: %s\n", Median(game.cpu), cpuGoal,
                verdict(Median(game.cpu), cpuGoal));
    std::printf("  memory %.1f MB <= bare + 1.5 x decoded = %.1f MB: %s\n", Median(game.memory), memoryGoal,
                verdict(Median(game.memory), memoryGoal));
    std::printf("  start %.3f s <= 1.2 x bare = %.3f s: %s\n", Median(game.start), startGoal,
                verdict(Median(game.start), startGoal));
    std::printf("  click %.3f s <= 1.5 x bare = %.3f s: %s\n", Median(game.click), clickGoal,
                verdict(Median(game.click), clickGoal));
    return 0;
}
