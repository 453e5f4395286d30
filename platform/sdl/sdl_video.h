#pragma once
// Inside platform/ only: the SDL window behind a handle, for the services that draw
// into it or parent a box to it.
#include "platform/sdl/sdl_sys.h"
#include "platform/types.h"

namespace plat {

SDL_Window* SdlWindowOf(WindowHandle window);

// Where a window shows the client area of the size the program gave it, in window
// coordinates. The window keeps that size (its size hints hold min = max); where a
// window manager sizes it otherwise all the same, the picture is fitted into it with its
// aspect kept and centred, and pointer positions are mapped back through the same area.
struct PictureArea {
    int x = 0, y = 0, width = 0, height = 0;
};
PictureArea FitPicture(int width, int height, int realWidth, int realHeight);
// False for a window that is not one of the window system's. Main thread.
bool PictureAreaOf(SDL_Window* window, PictureArea* out);
// SDL video is started on first use by whichever service needs it.
bool EnsureSdlVideo();
// Reports a lost display connection of the window's display instead of ending the
// process (x11_display_loss.cpp). Main thread.
void WatchDisplayLoss(SDL_Window* window);
// Counts the times a window's picture was lost (exposed): the GPU service then shows its
// whole picture again even when the frame is the same as the last. Main thread.
std::uint32_t WindowExposures();
enum class X11Wait { kUnavailable, kTimedOut, kReady };
// Sleeps until the window's X connection has something to read, the wake descriptor is
// readable or the time is up, for a caller that has just pumped SDL and found nothing
// queued (x11_event_wait.cpp). Main thread.
X11Wait WaitForX11Input(SDL_Window* window, std::uint32_t timeoutMs, int wakeFd);
// Readable after WakeMessageWait, until TakeMessageWake; -1 when there is none
// (message_wake.cpp). Any thread.
int MessageWakeFd();

}  // namespace plat
