#pragma once
// Plain values that cross the platform boundary. Native handles never do: a window is
// an opaque number, and 0 means "no window" (headless).
#include <cstdint>

namespace plat {

using WindowHandle = std::uintptr_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

constexpr WindowHandle kNoWindow = 0;

// Window procedure: called for every message dispatched to a window.
using WindowProcedure = LResult (*)(WindowHandle window, std::uint32_t message, WParam wParam,
                                    LParam lParam);

struct LocalTime {
    std::uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t frequency = 0;
};

}  // namespace plat
