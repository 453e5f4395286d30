#pragma once
// The one place that includes the GL loader.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace plat {

// Puts rectangles of pixels straight onto a window's screen, without a swap
// (gl_window_copy.cpp). Main thread.
class WindowCopy {
public:
    // False where the window cannot take them (then Put does nothing). In memory (tests)
    // any window takes them: they are kept and laid over the window by Overlay.
    bool Open(SDL_Window* window, bool inMemory = false);
    bool IsOpen() const { return m_display != nullptr || m_inMemory; }
    // Rows top first, 32-bit BGRX, at (x, y) of the window counted from its top left.
    void Put(int x, int y, int width, int height, const std::uint8_t* rows, int pitch);
    // The window was drawn whole: what was put on it is gone.
    void Swapped() { m_puts.clear(); }
    // In memory: the rectangles put since the last swap, laid over a picture of the
    // window read from GL (rows top first, 32-bit BGRX).
    void Overlay(std::uint8_t* pixels, int pitch, int width, int height) const;

private:
    void PutInMemory(int x, int y, int width, int height, const std::uint8_t* rows, int pitch);

    // The window's X11 display, window and visual, looked up once.
    void* m_display = nullptr;
    unsigned long m_window = 0;
    void* m_visual = nullptr;
    bool m_inMemory = false;
    struct Piece {
        int x, y, width, height;
        std::vector<std::uint8_t> rows;
    };
    std::vector<Piece> m_puts;
};

}  // namespace plat
