#pragma once
// The one place that includes the GL loader.
#include <epoxy/gl.h>

struct SDL_Window;

namespace plat {

// Whether the window can take a rectangle of its GL back buffer without a swap
// (gl_window_copy.cpp). Main thread, the window's context current.
bool CanCopyToWindow(SDL_Window* window);
// The rectangle, in GL window coordinates (rows from the bottom), to the front buffer.
void CopyToWindow(SDL_Window* window, int x, int y, int width, int height);

}  // namespace plat
