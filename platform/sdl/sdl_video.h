#pragma once
// Inside platform/ only: the SDL window behind a handle, for the services that draw
// into it or parent a box to it.
#include "platform/sdl/sdl_sys.h"
#include "platform/types.h"

namespace plat {

SDL_Window* SdlWindowOf(WindowHandle window);
// SDL video is started on first use by whichever service needs it.
bool EnsureSdlVideo();
// Reports a lost display connection of the window's display instead of ending the
// process (x11_display_loss.cpp). Main thread.
void WatchDisplayLoss(SDL_Window* window);

}  // namespace plat
