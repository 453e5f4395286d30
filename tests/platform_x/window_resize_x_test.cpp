// Runs under xvfb-run: the game window on a real X server, sized from outside as a tiling
// window manager would size it. The window asks for its fixed size (min = max), and when
// it is sized all the same the picture is drawn fitted with its aspect kept, and a click
// where a button is drawn hits that button.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/shell/message_handler_table.h"
#include "engine/shell/program.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_video.h"
#include "platform/window.h"
#include "scenario/scene/game_screen.h"
#include "tests/scenario/message/confirm_box_fixture.h"

// After the test headers: Xlib's macros (None, Status) would break them.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace testing_support;

constexpr std::uint32_t kBackground = 0xFF708090u;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The engine on the real window system and clock, over a game with the quit box.
class WindowResizeOnXServer : public ConfirmBoxFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(setenv("SDL_VIDEODRIVER", "x11", 1), 0);
        ConfirmBoxFixture::SetUp();
        // The screen of xvfb-run's server, the desktop the window is centred on.
        const plat::DisplayMode desktop{1280, 1024, 24, 60};
        displays =
            std::make_unique<plat::FixedDisplayModes>(std::vector<plat::DisplayMode>{desktop}, desktop);
        plat::SetDisplays(displays.get());
        plat::SetWindows(nullptr);
        plat::SetClock(nullptr);
        ClearMessageHandlers();
        g_windowActive = 1;
        g_input = ProgramInput{};
        m_x = XOpenDisplay(nullptr);
        ASSERT_NE(m_x, nullptr) << "no X display: run under xvfb-run";
    }
    void TearDown() override {
        if (engine) engine->Shutdown();
        ClearMessageHandlers();
        g_input = ProgramInput{};
        if (m_x) XCloseDisplay(m_x);
        ConfirmBoxFixture::TearDown();
    }

    void WriteGame() {
        WriteQuitGame("32:0 u16 1 z\"bg\"\n0:0 z\"最初のページです。\"\n");
        WriteGrp("grp/bg.grp", SolidPicture(800, 600, kBackground));
    }

    // Main-loop turns for the time, or until the condition holds.
    template <typename Done>
    bool RunUntil(double seconds, Done done) {
        const double end = Now() + seconds;
        while (Now() < end) {
            if (!MainLoopTurn(*engine)) return done();
            if (done()) return true;
        }
        return false;
    }

    Window X11Window() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(plat::SdlWindowOf(engine->m_window.m_window), &info)) return 0;
        return info.info.x11.window;
    }

    // The window's pixel as 0xRRGGBB.
    std::uint32_t Pixel(XImage* image, int x, int y) {
        return static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    }

    void ClickAt(Window window, int x, int y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(m_x, window, DefaultRootWindow(m_x), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(m_x, -1, rx, ry, CurrentTime);
        XSync(m_x, False);
        RunUntil(0.3, [] { return false; });
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XSync(m_x, False);
        RunUntil(0.2, [] { return false; });
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XSync(m_x, False);
    }

    Display* m_x = nullptr;
};

bool Near(std::uint32_t rgb, std::uint32_t argb) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((argb >> shift) & 0xFF);
        if (a - b > 8 || b - a > 8) return false;
    }
    return true;
}

TEST_F(WindowResizeOnXServer, APictureSizedFromOutsideIsFittedAndItsButtonsAreHitWhereDrawn) {
    WriteGame();
    engine = std::make_unique<Engine>();
    SetTheEngine(engine.get());
    std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "resize");
    ASSERT_EQ(engine->Init(0), 1u);
    RegisterMessageHandler(WM_KEYDOWN, OnKeyDown);
    RegisterMessageHandler(WM_CLOSE, OnClose);
    RegisterMessageHandler(WM_PAINT, OnPaint);
    const Window window = X11Window();
    ASSERT_NE(window, 0u);

    // The window holds its size: the hints give the smallest and the largest as one.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(m_x, window, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, 800);
    EXPECT_EQ(hints.max_width, 800);
    EXPECT_EQ(hints.min_height, 600);
    EXPECT_EQ(hints.max_height, 600);
    RunUntil(1.0, [] { return false; });

    // Sized from outside, taller than the picture: 800 x 900 at the screen's corner.
    XMoveResizeWindow(m_x, window, 0, 0, 800, 900);
    XSync(m_x, False);
    SDL_Window* sdl = plat::SdlWindowOf(engine->m_window.m_window);
    ASSERT_TRUE(RunUntil(3.0, [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        return w == 800 && h == 900;
    }));
    // The close button: the game's own box comes up over the page.
    plat::Windows().PostMessage(engine->m_window.m_window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(RunUntil(3.0, [&] { return engine->m_uiSubMode == UI_SUBMODE_CONFIRM; }));
    RunUntil(1.0, [] { return false; });

    // The 800 x 600 picture lies in the middle at its own scale, bars of 150 rows above
    // and below; the buttons' top rows are where the picture has them.
    XImage* image = XGetImage(m_x, window, 0, 0, 800, 900, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    struct Spot {
        int x, y;
        std::uint32_t colour;
    } spots[] = {{400, 75, 0xFF000000u},  {400, 825, 0xFF000000u},        {10, 160, kBackground},
                 {790, 740, kBackground}, {kYesX, 150 + 312, kYesColour}, {kNoX, 150 + 312, kNoColour}};
    for (const Spot& s : spots)
        EXPECT_TRUE(Near(Pixel(image, s.x, s.y), s.colour))
            << s.x << "," << s.y << ": " << std::hex << Pixel(image, s.x, s.y);
    XDestroyImage(image);

    // A click on yes where it is drawn answers yes: the loop ends.
    ClickAt(window, kYesX, 150 + kButtonY);
    EXPECT_TRUE(RunUntil(3.0, [&] { return engine->m_running == 0; }));
    EXPECT_TRUE(boxes.Records().empty());
}

}  // namespace
