// SDL's own wait pumps its sources twice before it sleeps on the X connection, a read
// of the socket each; right after the loop's pump that is two reads for nothing, 30
// times a second. Here the wait sleeps on the connection alone, once nothing is queued.
#include "platform/sdl/sdl_video.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)
X11Wait WaitForX11Input(SDL_Window* window, std::uint32_t timeoutMs, int wakeFd) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return X11Wait::kUnavailable;
    Display* display = info.info.x11.display;
    // Requests still buffered would leave the server nothing to answer.
    XFlush(display);
    // Events an earlier call (a swap's sync) read off the socket are not on it any more.
    if (XEventsQueued(display, QueuedAlready) > 0) return X11Wait::kReady;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // Input, a closed connection, a wake or a signal: the caller sees to each.
    return poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(timeoutMs)) == 0 ? X11Wait::kTimedOut
                                                                            : X11Wait::kReady;
}
#else
X11Wait WaitForX11Input(SDL_Window*, std::uint32_t, int) { return X11Wait::kUnavailable; }
#endif

}  // namespace plat
