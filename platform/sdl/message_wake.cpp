// The main loop's wake: an event counter that the real wait polls beside the X
// connection, and an SDL event for the wait that SDL does itself.
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/sdl/sdl_video.h"
#include "platform/window.h"

namespace plat {
namespace {

std::atomic<bool> g_pending{false};

}  // namespace

int MessageWakeFd() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

void WakeMessageWait() {
    if (g_pending.exchange(true)) return;
    // The event first: a wait that the descriptor ends pumps it away with the rest.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
    }
    const std::uint64_t one = 1;
    if (MessageWakeFd() >= 0 && write(MessageWakeFd(), &one, sizeof one) < 0) {
        // Full or gone: a wake is pending already, or the waits just run their time.
    }
}

bool TakeMessageWake() {
    std::uint64_t count = 0;
    if (MessageWakeFd() >= 0 && read(MessageWakeFd(), &count, sizeof count) < 0) {
        // Nothing counted since the last read.
    }
    return g_pending.exchange(false);
}

}  // namespace plat
