#pragma once
// Small drawing helpers for the pictures the tools make: filled rectangles, borders,
// ellipses with soft edges and alpha blending onto 32-bit ARGB pictures.
#include <cmath>
#include <cstdint>

#include "tools/grp/grp_encoder.h"

namespace grptool {

inline std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

inline Picture Blank(std::uint32_t width, std::uint32_t height, std::uint32_t argb = 0) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * height, argb);
    return p;
}

inline void FillRect(Picture& p, int x, int y, int w, int h, std::uint32_t argb) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (xx >= 0 && yy >= 0 && xx < static_cast<int>(p.width) && yy < static_cast<int>(p.height))
                p.At(static_cast<std::uint32_t>(xx), static_cast<std::uint32_t>(yy)) = argb;
}

inline void Border(Picture& p, int x, int y, int w, int h, int t, std::uint32_t argb) {
    FillRect(p, x, y, w, t, argb);
    FillRect(p, x, y + h - t, w, t, argb);
    FillRect(p, x, y, t, h, argb);
    FillRect(p, x + w - t, y, t, h, argb);
}

// Lays argb over the pixel with the given coverage (0..1).
inline void Blend(Picture& p, int x, int y, std::uint32_t argb, double coverage) {
    if (x < 0 || y < 0 || x >= static_cast<int>(p.width) || y >= static_cast<int>(p.height)) return;
    std::uint32_t& d = p.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    const double sa = (argb >> 24) / 255.0 * coverage, da = (d >> 24) / 255.0;
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    std::uint32_t out = static_cast<std::uint32_t>(oa * 255 + 0.5) << 24;
    for (int shift : {16, 8, 0}) {
        const double sc = (argb >> shift & 0xFF), dc = (d >> shift & 0xFF);
        out |= static_cast<std::uint32_t>((sc * sa + dc * da * (1 - sa)) / oa + 0.5) << shift;
    }
    d = out;
}

// An ellipse centred at (cx, cy) with radii (rx, ry), its edge smoothed over a pixel.
inline void FillEllipse(Picture& p, double cx, double cy, double rx, double ry, std::uint32_t argb) {
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
        for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::fmin(rx, ry);
            if (edge > 0) Blend(p, x, y, argb, std::fmin(edge, 1.0));
        }
}

}  // namespace grptool
