// Showing part of a frame: where the window is an X11 one whose pixels are 32-bit BGRX,
// the changed rectangle, read back from the frame, goes to the window as an image. The
// window's own GL back buffer is not drawn at all for it, so a small change costs the
// rasteriser one pass (the frame's draws) and the server a small image. Tests keep the
// rectangles in memory instead, over the window that GL shows.
#include <cstring>

#include "platform/gl/gl_sys.h"
#include "platform/sdl/sdl_video.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool X11Of(SDL_Window* window, Display** display, Window* x11) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *x11 = info.info.x11.window;
    return *display && *x11;
}

XImage* ImageOf(Display* display, Visual* visual, int width, int height, const std::uint8_t* rows,
                int pitch) {
    return XCreateImage(display, visual, 24, ZPixmap, 0,
                        reinterpret_cast<char*>(const_cast<std::uint8_t*>(rows)),
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, pitch);
}

void Free(XImage* image) {
    // The pixels belong to the caller.
    image->data = nullptr;
    XDestroyImage(image);
}

}  // namespace

bool WindowCopy::Open(SDL_Window* window, bool inMemory) {
    m_display = nullptr;
    m_puts.clear();
    m_inMemory = inMemory;
    if (inMemory) return true;
    Display* display = nullptr;
    Window x11 = 0;
    if (!X11Of(window, &display, &x11)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, x11, &attributes) || attributes.depth != 24 || !attributes.visual ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF)
        return false;
    // The server must take the bytes as they lie: 32 bits a pixel, lowest byte first.
    std::uint8_t pixel[4] = {};
    XImage* probe = ImageOf(display, attributes.visual, 1, 1, pixel, 4);
    if (!probe) return false;
    const bool same = probe->bits_per_pixel == 32 && probe->byte_order == LSBFirst;
    Free(probe);
    if (!same) return false;
    m_display = display;
    m_window = x11;
    m_visual = attributes.visual;
    return true;
}

void WindowCopy::Put(int x, int y, int width, int height, const std::uint8_t* rows, int pitch) {
    if (m_inMemory) {
        PutInMemory(x, y, width, height, rows, pitch);
        return;
    }
    auto* display = static_cast<Display*>(m_display);
    const Window x11 = m_window;
    if (!display || width <= 0 || height <= 0) return;
    XImage* image = ImageOf(display, static_cast<Visual*>(m_visual), width, height, rows, pitch);
    if (!image) return;
    GC gc = XCreateGC(display, x11, 0, nullptr);
    XPutImage(display, x11, gc, image, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XFreeGC(display, gc);
    Free(image);
    XFlush(display);
}
#else
bool WindowCopy::Open(SDL_Window*, bool inMemory) {
    m_puts.clear();
    m_inMemory = inMemory;
    return inMemory;
}
void WindowCopy::Put(int x, int y, int width, int height, const std::uint8_t* rows, int pitch) {
    if (m_inMemory) PutInMemory(x, y, width, height, rows, pitch);
}
#endif

void WindowCopy::PutInMemory(int x, int y, int width, int height, const std::uint8_t* rows, int pitch) {
    if (width <= 0 || height <= 0) return;
    // A piece that a later one covers whole shows nowhere.
    std::erase_if(m_puts, [&](const Piece& p) {
        return p.x >= x && p.y >= y && p.x + p.width <= x + width && p.y + p.height <= y + height;
    });
    Piece piece{x, y, width, height, {}};
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    piece.rows.resize(row * static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r)
        std::memcpy(piece.rows.data() + r * row, rows + static_cast<std::ptrdiff_t>(r) * pitch, row);
    m_puts.push_back(std::move(piece));
}

void WindowCopy::Overlay(std::uint8_t* pixels, int pitch, int width, int height) const {
    for (const Piece& p : m_puts)
        for (int r = 0; r < p.height; ++r) {
            const int y = p.y + r;
            if (y < 0 || y >= height) continue;
            for (int c = 0; c < p.width; ++c) {
                const int x = p.x + c;
                if (x < 0 || x >= width) continue;
                std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * pitch + x * 4,
                            p.rows.data() + (static_cast<std::size_t>(r) * p.width + c) * 4, 4);
            }
        }
}

}  // namespace plat
