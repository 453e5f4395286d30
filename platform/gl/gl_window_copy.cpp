// Showing part of a frame: where the window is an X11 one and GL can copy a rectangle of
// its back buffer to the front (GLX_MESA_copy_sub_buffer), only that rectangle goes to
// the server, instead of the whole window at every swap.
#include "platform/gl/gl_sys.h"
#include "platform/sdl/sdl_video.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <epoxy/glx.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)
bool CanCopyToWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    return epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
}

void CopyToWindow(SDL_Window* window, int x, int y, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    glXCopySubBufferMESA(info.info.x11.display, info.info.x11.window, x, y, width, height);
}
#else
bool CanCopyToWindow(SDL_Window*) { return false; }
void CopyToWindow(SDL_Window*, int, int, int, int) {}
#endif

}  // namespace plat
