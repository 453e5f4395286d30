/*
 * Holds the display object the program uses, made on first need or put in place by a test, and
 * simulates a display from a fixed list. In the simulation Change logs a request, judges it and
 * only then moves the current mode, which Current reports.
 */
#include "platform/display.h"

#include <algorithm>
#include <tuple>

#include "platform/messages.h"

namespace plat {

DisplayModes* NewSdlDisplays();  // sdl/sdl_video.cpp

namespace {
DisplayModes* g_displays = nullptr;

bool Listed(const std::vector<DisplayMode>& modes, std::uint32_t w, std::uint32_t h) {
    for (const auto& m : modes)
        if (m.width == w && m.height == h) return true;
    return false;
}
}  // namespace

DisplayModes& Displays() {
    // A null from SetDisplays brings this path back: the next call makes a new SDL object.
    if (!g_displays) g_displays = NewSdlDisplays();
    return *g_displays;
}

void SetDisplays(DisplayModes* displays) { g_displays = displays; }

std::vector<DisplayMode> InDesktopOrder(std::vector<DisplayMode> modes) {
    // Width decides first, so 640x480 at 32 bits comes before 800x600 at 16.
    auto key = [](const DisplayMode& m) { return std::tie(m.width, m.height, m.bitsPerPixel, m.frequency); };
    std::stable_sort(modes.begin(), modes.end(),
                     [&](const DisplayMode& a, const DisplayMode& b) { return key(a) < key(b); });
    return modes;
}

bool FixedDisplayModes::Enumerate(int index, DisplayMode* out) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_modes.size()) return false;
    *out = m_modes[static_cast<std::size_t>(index)];
    return true;
}

bool FixedDisplayModes::Current(DisplayMode* out) {
    *out = m_current;
    return true;
}

long FixedDisplayModes::Change(std::uint32_t width, std::uint32_t height, std::uint32_t flags) {
    // Logged before any check, so refused and test requests appear in Calls too.
    m_calls.push_back(Call{width, height, flags});
    bool known = Listed(m_modes, width, height) || (width == m_desktop.width && height == m_desktop.height);
    if (!known) return DISP_CHANGE_BADMODE;
    // Returns before m_current is touched: a test never switches the mode.
    if (flags & CDS_TEST) return m_failTest ? DISP_CHANGE_FAILED : DISP_CHANGE_SUCCESSFUL;
    if (m_failSwitch && (flags & CDS_FULLSCREEN)) return DISP_CHANGE_FAILED;
    for (const auto& m : m_modes)
        if (m.width == width && m.height == height) m_current = m;
    // Comes after the list, so at the desktop's size its own depth and frequency win over a listed
    // mode's.
    if (width == m_desktop.width && height == m_desktop.height) m_current = m_desktop;
    return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace plat
