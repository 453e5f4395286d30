#pragma once
// The one place that includes the GL loader.
#include <epoxy/gl.h>

#include <cstdint>

struct SDL_Window;

namespace plat {

// Puts rectangles of pixels straight onto a window's screen, without a swap
// (gl_window_copy.cpp). Main thread.
class WindowCopy {
public:
    // False where the window cannot take them (then Put does nothing).
    bool Open(SDL_Window* window);
    bool IsOpen() const { return m_display != nullptr; }
    // Rows top first, 32-bit BGRX, at (x, y) of the window counted from its top left.
    void Put(int x, int y, int width, int height, const std::uint8_t* rows, int pitch);

private:
    // The window's X11 display, window and visual, looked up once.
    void* m_display = nullptr;
    unsigned long m_window = 0;
    void* m_visual = nullptr;
};

}  // namespace plat
