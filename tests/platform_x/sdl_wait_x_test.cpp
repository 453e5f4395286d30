// Runs under xvfb-run: a wait for messages on a real X connection comes back at once for
// an event already queued anywhere, not only for one still on the socket.
#include <gtest/gtest.h>

// After the test headers: Xlib's macros (None) would break them.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/sdl/sdl_video.h"
#include "platform/window.h"

namespace {

plat::LResult Procedure(plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

void SendExpose(Display* display, Window window) {
    XEvent e{};
    e.xexpose.type = Expose;
    e.xexpose.window = window;
    e.xexpose.width = 16;
    e.xexpose.height = 16;
    XSendEvent(display, window, False, ExposureMask, &e);
}

// Long enough that a wait sleeping past the event ends with nothing, and the case fails.
constexpr std::uint32_t kLongWait = 3000;

// A shown window on the X server, with what its mapping brought read: a wait that times
// out has seen it all.
plat::WindowHandle ShownWindow(const char* className, int waits, std::uint32_t waitMs) {
    if (SDL_setenv("SDL_VIDEODRIVER", "x11", 1) != 0) return plat::kNoWindow;
    plat::WindowSystem& windows = plat::Windows();
    if (!windows.RegisterClass(className, Procedure, 0)) return plat::kNoWindow;
    plat::WindowHandle handle = windows.CreateWindow(className, className, 0, 0, 0, 64, 64);
    if (handle == plat::kNoWindow) return handle;
    windows.ShowWindow(handle, SW_SHOW);
    plat::Message msg;
    for (int turns = 0; turns < waits; ++turns) {
        windows.WaitMessage(waitMs);
        bool any = false;
        while (windows.PeekMessage(&msg)) any = true;
        if (!any) break;
    }
    return handle;
}

TEST(SdlWaitOnXServer, AWaitReturnsForAnEventQueuedAnywhere) {
    plat::WindowSystem& windows = plat::Windows();
    plat::WindowHandle handle = ShownWindow("wait-test", 100, 200);
    ASSERT_NE(handle, plat::kNoWindow) << "no X display: run under xvfb-run";
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(plat::SdlWindowOf(handle), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    Window x11 = info.info.x11.window;
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    plat::Message msg;

    const struct {
        const char* where;
        std::function<void()> queue;
    } cases[] = {
        // A sync reads the event off the socket into Xlib's own queue.
        {"Xlib's queue",
         [&] {
             SendExpose(display, x11);
             XSync(display, False);
         }},
        {"the socket",
         [&] {
             SendExpose(other, x11);
             XSync(other, False);
         }},
        {"SDL's queue",
         [&] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_EXPOSED;
             e.window.windowID = SDL_GetWindowID(plat::SdlWindowOf(handle));
             SDL_PushEvent(&e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        c.queue();
        windows.WaitMessage(kLongWait);
        bool painted = false;
        while (windows.PeekMessage(&msg)) painted = painted || msg.message == WM_PAINT;
        EXPECT_TRUE(painted);
    }
    XCloseDisplay(other);
    windows.DestroyWindow(handle);
}

// A movie frame wakes the loop from the decode thread: the wait ends at once, whether the
// wake came before it or during it, and a wake once taken does not end the next wait.
TEST(SdlWaitOnXServer, AWakeFromAnotherThreadEndsTheWaitOnce) {
    plat::WindowSystem& windows = plat::Windows();
    plat::WindowHandle handle = ShownWindow("wake-test", 100, 200);
    ASSERT_NE(handle, plat::kNoWindow) << "no X display: run under xvfb-run";
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    plat::Message msg;
    for (bool during : {false, true}) {
        SCOPED_TRACE(during ? "during the wait" : "before the wait");
        std::thread waker;
        const Clock::time_point t0 = Clock::now();
        if (during)
            waker = std::thread([] { plat::WakeMessageWait(); });
        else
            plat::WakeMessageWait();
        windows.WaitMessage(kLongWait);
        if (waker.joinable()) waker.join();
        EXPECT_LT(ms(Clock::now() - t0), kLongWait / 2);
        while (windows.PeekMessage(&msg)) {
        }
    }
    const Clock::time_point t0 = Clock::now();
    windows.WaitMessage(200);
    EXPECT_GE(ms(Clock::now() - t0), 150);
    // The next test's window starts from a window system that has been asked again.
    while (windows.PeekMessage(&msg)) {
    }
    windows.DestroyWindow(handle);
}

// A disabled window (the owner of a modal dialog) takes no input: clicks, keys, the wheel
// and its close button make no message, while its paints still come. Enabled again, it
// takes input at once.
TEST(SdlWaitOnXServer, ADisabledWindowTakesNoInputButIsPainted) {
    plat::WindowSystem& windows = plat::Windows();
    plat::WindowHandle handle = ShownWindow("disabled-test", 50, 100);
    ASSERT_NE(handle, plat::kNoWindow) << "no X display: run under xvfb-run";
    const std::uint32_t id = SDL_GetWindowID(plat::SdlWindowOf(handle));
    plat::Message msg;
    const auto push = [&] {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = e.button.y = 10;
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.windowID = id;
        k.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&k);
        SDL_Event w{};
        w.type = SDL_MOUSEWHEEL;
        w.wheel.windowID = id;
        w.wheel.y = 1;
        SDL_PushEvent(&w);
        SDL_Event c{};
        c.type = SDL_WINDOWEVENT;
        c.window.windowID = id;
        c.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&c);
        c.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&c);
    };
    const auto received = [&] {
        std::vector<std::uint32_t> out;
        while (windows.PeekMessage(&msg))
            if (msg.window == handle && msg.message != WM_ACTIVATE) out.push_back(msg.message);
        return out;
    };
    windows.EnableWindow(handle, false);
    EXPECT_FALSE(windows.IsWindowEnabled(handle));
    push();
    EXPECT_EQ(received(), std::vector<std::uint32_t>{WM_PAINT});
    windows.EnableWindow(handle, true);
    push();
    EXPECT_EQ(received(), (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_MOUSEWHEEL,
                                                      WM_CLOSE, WM_PAINT}));
    windows.DestroyWindow(handle);
}

}  // namespace
