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

// A window shown on the X server, with what its mapping brought already taken.
class SdlWaitOnXServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_setenv("SDL_VIDEODRIVER", "x11", 1), 0);
        ASSERT_TRUE(windows.RegisterClass("wait-test", Procedure, 0));
        handle = windows.CreateWindow("wait-test", "wait", 0, 0, 0, 64, 64);
        ASSERT_NE(handle, plat::kNoWindow) << "no X display: run under xvfb-run";
        windows.ShowWindow(handle, SW_SHOW);
        // A wait that times out has seen it all.
        for (int turns = 0; turns < 100; ++turns) {
            windows.WaitMessage(200);
            if (!TakeAll()) break;
        }
    }
    void TearDown() override {
        if (handle != plat::kNoWindow) windows.DestroyWindow(handle);
    }
    // True when any message was waiting.
    bool TakeAll() {
        plat::Message msg;
        bool any = false;
        while (windows.PeekMessage(&msg)) any = true;
        return any;
    }

    plat::WindowSystem& windows = plat::Windows();
    plat::WindowHandle handle = plat::kNoWindow;
};

TEST_F(SdlWaitOnXServer, AWaitReturnsForAnEventQueuedAnywhere) {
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
}

// A movie frame wakes the loop from the decode thread: the wait ends at once, whether the
// wake came before it or during it, and a wake once taken does not end the next wait.
TEST_F(SdlWaitOnXServer, AWakeFromAnotherThreadEndsTheWaitOnce) {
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
        TakeAll();
    }
    const Clock::time_point t0 = Clock::now();
    windows.WaitMessage(200);
    EXPECT_GE(ms(Clock::now() - t0), 150);
}

}  // namespace
