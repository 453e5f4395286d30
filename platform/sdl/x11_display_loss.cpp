// A lost X connection (the server ended, the session closed) would have Xlib end the
// process from inside whatever call noticed it, and the exit handlers would then talk
// to the dead connection again. Here the loss is only reported: Xlib calls on the dead
// connection return at once, and the main loop ends the game through its shutdown.
#include "platform/sdl/sdl_video.h"
#include "platform/session.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

XErrorHandler g_previousErrorHandler = nullptr;

// Requests still on their way when the server went (a swap of a window it already
// destroyed) fail too; they are no reason to end the process either.
int OnError(Display* display, XErrorEvent* error) {
    if (DisplayLost() || !g_previousErrorHandler) return 0;
    return g_previousErrorHandler(display, error);
}

int OnIoError(Display*) {
    ReportDisplayLost();
    return 0;
}

// Returning instead of exiting leaves the connection marked dead.
void OnIoErrorExit(Display*, void*) {}

}  // namespace

void WatchDisplayLoss(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XErrorHandler previous = XSetErrorHandler(OnError);
    if (previous != OnError) g_previousErrorHandler = previous;
    XSetIOErrorHandler(OnIoError);
    XSetIOErrorExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
}
#else
void WatchDisplayLoss(SDL_Window*) {}
#endif

}  // namespace plat
