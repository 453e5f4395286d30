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

TEST(SdlWaitOnXServer, AWaitReturnsForAnEventQueuedAnywhere) {
    ASSERT_EQ(SDL_setenv("SDL_VIDEODRIVER", "x11", 1), 0);
    plat::WindowSystem& windows = plat::Windows();
    ASSERT_TRUE(windows.RegisterClass("wait-test", Procedure, 0));
    plat::WindowHandle handle = windows.CreateWindow("wait-test", "wait", 0, 0, 0, 64, 64);
    ASSERT_NE(handle, plat::kNoWindow) << "no X display: run under xvfb-run";
    windows.ShowWindow(handle, SW_SHOW);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(plat::SdlWindowOf(handle), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    Window x11 = info.info.x11.window;
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);

    // What the mapping brought goes first: a wait that times out has seen it all.
    plat::Message msg;
    for (int turns = 0; turns < 100; ++turns) {
        windows.WaitMessage(200);
        bool any = false;
        while (windows.PeekMessage(&msg)) any = true;
        if (!any) break;
    }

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
    ASSERT_EQ(SDL_setenv("SDL_VIDEODRIVER", "x11", 1), 0);
    plat::WindowSystem& windows = plat::Windows();
    ASSERT_TRUE(windows.RegisterClass("wake-test", Procedure, 0));
    plat::WindowHandle handle = windows.CreateWindow("wake-test", "wake", 0, 0, 0, 64, 64);
    ASSERT_NE(handle, plat::kNoWindow) << "no X display: run under xvfb-run";
    windows.ShowWindow(handle, SW_SHOW);
    plat::Message msg;
    for (int turns = 0; turns < 100; ++turns) {
        windows.WaitMessage(200);
        bool any = false;
        while (windows.PeekMessage(&msg)) any = true;
        if (!any) break;
    }
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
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
    windows.DestroyWindow(handle);
}

}  // namespace
