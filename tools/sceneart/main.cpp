// sceneart: draws the sample game's scene pictures as PNG files.
//   sceneart OUTDIR
// Writes bg_garden, its evening bg_garden_evening, bg_greenhouse and the lodge's room
// bg_room (800 x 600), the rule mask mask_ring (800 x 600, grey rings round the
// fountain) and the characters ch_aoi_01, ch_aoi_02, ch_yu_01 and ch_yu_02 (320 x 700,
// transparent around the figure; 01 smiling, 02 surprised) into OUTDIR, and the
// greenhouse mini-game's pictures: the four levels mg_lv00 .. mg_lv03 (800 x 600, the
// seeds to find in each), its help panel mg_option, the faces mg_face (four
// 120 x 120 cells), the digits mg_number (ten 20 x 32 cells and the colon) and mg_parts
// (score stars, the petal of the burst, the cursor frame and the end button's three
// states). A character picture stands 100 pixels above its natural place in the game,
// so a 700-high picture reaches the foot of a 600-high game picture. The display test
// shows sys_test_logo_base (800 x 600, a grey grid with coloured corners) behind
// sys_test_logo (320 x 700, a ringed disc in the upper middle, transparent around it).
// The calendar's leaves cal_0401 .. cal_0403 (140 x 150, April the first to third) and
// the gauge's bars ecs_gauge_01 .. ecs_gauge_03 (160 x 32, one to three hearts lit).
// The gallery's CGs are cg_fountain (800 x 600) and cg_seeds (1600 x 1200); its
// background gal_base and lit items gal_button (800 x 600), its covers gal_locked and
// gal_partial (280 x 210) and its percentage digits sys_number (ten 20 x 32 cells).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/grp/picture_draw.h"
#include "tools/grp/png_io.h"

namespace {

using grptool::Argb;
using grptool::Blank;
using grptool::FillEllipse;
using grptool::FillRect;
using grptool::Picture;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
    std::uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const double ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        out |= static_cast<std::uint32_t>(ca + (cb - ca) * t + 0.5) << shift;
    }
    return out;
}

void Gradient(Picture& p, int top, int bottom, std::uint32_t from, std::uint32_t to) {
    for (int y = top; y < bottom; ++y)
        FillRect(p, 0, y, static_cast<int>(p.width), 1, Mix(from, to, (y - top) / double(bottom - top)));
}

// The garden by day, and at dusk: a low sun behind the trees, the sky red and violet and
// everything under it in the evening light.
Picture Garden(bool evening) {
    // Day colours as they are; at dusk all darkens and takes the violet of the sky.
    const auto light = [evening](std::uint32_t argb) {
        if (!evening) return argb;
        const double r = (argb >> 16 & 0xFF) * 0.7 + 25, g = (argb >> 8 & 0xFF) * 0.55 + 15,
                     b = (argb & 0xFF) * 0.6 + 30;
        return (argb & 0xFF000000u) | static_cast<std::uint32_t>(std::min(r, 255.0)) << 16 |
               static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
    };
    Picture p = Blank(800, 600);
    if (evening) {
        Gradient(p, 0, 270, Argb(255, 70, 55, 120), Argb(255, 250, 160, 100));
        FillEllipse(p, 560, 262, 46, 46, Argb(255, 255, 200, 120));
    } else {
        Gradient(p, 0, 270, Argb(255, 150, 195, 240), Argb(255, 225, 238, 250));
    }
    for (int i = 0; i < 12; ++i)
        FillEllipse(p, 35 + i * 70, 262 - (i % 3) * 12, 60, 50 + (i % 2) * 15, light(Argb(255, 60, 110, 70)));
    Gradient(p, 270, 600, light(Argb(255, 120, 180, 90)), light(Argb(255, 80, 140, 60)));
    for (int y = 270; y < 600; ++y) {
        const double t = (y - 270) / 330.0;
        const int half = static_cast<int>(12 + t * 110);
        FillRect(p, 400 - half, y, 2 * half, 1, light(Argb(255, 205, 195, 170)));
    }
    FillEllipse(p, 400, 345, 160, 42, light(Argb(255, 165, 165, 175)));
    FillEllipse(p, 400, 340, 142, 32, evening ? Argb(255, 200, 130, 120) : Argb(255, 120, 170, 225));
    FillRect(p, 390, 270, 20, 70, light(Argb(255, 175, 175, 185)));
    FillEllipse(p, 400, 272, 48, 12, light(Argb(255, 175, 175, 185)));
    FillEllipse(p, 400, 250, 14, 26, light(Argb(170, 220, 240, 255)));
    const std::uint32_t flowers[] = {Argb(255, 240, 90, 110), Argb(255, 250, 220, 80),
                                     Argb(255, 250, 250, 250), Argb(255, 200, 120, 230)};
    for (int i = 0; i < 40; ++i) {
        const int row = i / 10, col = i % 10;
        const double y = 420 + row * 45, spread = 18 + row * 6;
        FillEllipse(p, 30 + col * spread, y, 7 + row, 6 + row, light(flowers[(i * 7) % 4]));
        FillEllipse(p, 770 - col * spread, y + 10, 7 + row, 6 + row, light(flowers[(i * 5 + 1) % 4]));
    }
    return p;
}

// Inside the garden's lodge: a papered wall, the calendar's nail at its top left, a window
// onto the garden, the wainscot, a wooden floor and a table with flowers by the window.
Picture Room() {
    Picture p = Blank(800, 600);
    Gradient(p, 0, 430, Argb(255, 238, 228, 206), Argb(255, 220, 206, 180));
    for (int x = 20; x < 800; x += 40) FillRect(p, x, 0, 2, 430, Argb(255, 226, 214, 190));
    // The nail and the calendar's string to its two rings (the calendar stands at 20, 20).
    for (int i = 0; i <= 30; ++i) {
        FillRect(p, 90 - i, 14 + i / 3, 2, 2, Argb(255, 150, 130, 110));
        FillRect(p, 90 + i, 14 + i / 3, 2, 2, Argb(255, 150, 130, 110));
    }
    FillEllipse(p, 91, 13, 4, 4, Argb(255, 90, 80, 75));
    // The window: the garden's sky, its trees and lawn behind the panes.
    const int wx = 470, wy = 70, ww = 270, wh = 250;
    for (int y = wy; y < wy + wh; ++y)
        FillRect(p, wx, y, ww, 1,
                 Mix(Argb(255, 160, 200, 240), Argb(255, 220, 236, 250), (y - wy) / double(wh)));
    Picture view = Blank(static_cast<std::uint32_t>(ww), static_cast<std::uint32_t>(wh));
    for (int i = 0; i < 5; ++i)
        FillEllipse(view, 20 + i * 60, 170 - (i % 2) * 10, 40, 34, Argb(255, 60, 110, 70));
    FillRect(view, 0, 190, ww, wh - 190, Argb(255, 110, 170, 85));
    for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x)
            grptool::Blend(p, wx + x, wy + y,
                           view.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), 1.0);
    Border(p, wx - 10, wy - 10, ww + 20, wh + 20, 12, Argb(255, 246, 242, 232));
    FillRect(p, wx + ww / 2 - 4, wy, 8, wh, Argb(255, 246, 242, 232));
    FillRect(p, wx, wy + wh / 2 - 4, ww, 8, Argb(255, 246, 242, 232));
    FillRect(p, wx - 20, wy + wh + 10, ww + 40, 10, Argb(255, 200, 190, 175));
    // The wainscot and its rail, then the floor boards.
    FillRect(p, 0, 430, 800, 50, Argb(255, 150, 105, 70));
    FillRect(p, 0, 426, 800, 8, Argb(255, 120, 82, 52));
    Gradient(p, 480, 600, Argb(255, 176, 126, 84), Argb(255, 132, 90, 60));
    for (int y = 500; y < 600; y += 26) FillRect(p, 0, y, 800, 2, Argb(255, 118, 80, 52));
    // The table with a vase of flowers.
    FillRect(p, 530, 500, 12, 90, Argb(255, 96, 62, 38));
    FillRect(p, 668, 500, 12, 90, Argb(255, 96, 62, 38));
    FillEllipse(p, 605, 498, 110, 20, Argb(255, 206, 160, 112));
    FillRect(p, 592, 440, 26, 50, Argb(255, 120, 160, 200));
    FillEllipse(p, 605, 490, 14, 5, Argb(255, 120, 160, 200));
    const std::uint32_t blooms[] = {Argb(255, 240, 90, 110), Argb(255, 250, 220, 80),
                                    Argb(255, 250, 250, 250)};
    for (int i = 0; i < 7; ++i) {
        const double a = -1.2 + i * 0.4;
        FillRect(p, 604 + static_cast<int>(std::sin(a) * 14), 410, 2, 30, Argb(255, 70, 130, 70));
        FillEllipse(p, 605 + std::sin(a) * 30, 422 - std::cos(a) * 22, 8, 8, blooms[i % 3]);
    }
    return p;
}

// Glass panes on a white frame over a tiled floor with potted plants.
Picture Greenhouse() {
    Picture p = Blank(800, 600);
    Gradient(p, 0, 420, Argb(255, 200, 225, 215), Argb(255, 235, 245, 240));
    for (int x = 0; x <= 800; x += 100) FillRect(p, x - 3, 0, 6, 420, Argb(255, 250, 250, 250));
    for (int y = 0; y <= 420; y += 105) FillRect(p, 0, y - 3, 800, 6, Argb(255, 250, 250, 250));
    Gradient(p, 420, 600, Argb(255, 170, 140, 110), Argb(255, 130, 100, 80));
    for (int i = 0; i < 6; ++i) {
        const int cx = 70 + i * 132;
        FillRect(p, cx - 30, 470, 60, 60, Argb(255, 180, 90, 60));
        FillEllipse(p, cx, 440, 55, 50, Argb(255, 70, 140, 80));
    }
    return p;
}

// Rule mask: rings around the fountain's basin. Each ring opens from its inner edge
// outwards and the rings further out follow later, so the new picture spreads like
// ripples on water. Half of the levels sweep across each ring, the rest across the screen.
Picture RingMask() {
    constexpr double cx = 400, cy = 340, ring = 70, farthest = 525;
    Picture p = Blank(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double level = 0.55 * std::fmod(d, ring) / ring + 0.45 * std::min(d / farthest, 1.0);
            const auto v = static_cast<std::uint32_t>(std::min(level * 255.0, 255.0));
            p.pixels[static_cast<std::size_t>(y) * 800 + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    return p;
}

struct Look {
    std::uint32_t hair;
    std::uint32_t clothes;
    bool longHair;
};

enum class Face { kSmile, kSurprised };

constexpr std::uint32_t kSkin = 0xFFF6D8C4u;

Picture Character(const Look& look, Face face) {
    Picture p = Blank(320, 700);
    // The figure stands in the lower part, its head 180 pixels below the game picture's top.
    const double cx = 160;
    const int top = 90;
    if (look.longHair) FillEllipse(p, cx, top + 280, 92, 190, look.hair);
    // Body: shoulders, the dress or jacket down to the foot of the picture, arms.
    FillEllipse(p, cx, top + 330, 105, 60, look.clothes);
    FillRect(p, static_cast<int>(cx) - 95, top + 330, 190, 370, look.clothes);
    FillEllipse(p, cx - 100, top + 430, 24, 110, look.clothes);
    FillEllipse(p, cx + 100, top + 430, 24, 110, look.clothes);
    FillEllipse(p, cx - 100, top + 545, 16, 18, kSkin);
    FillEllipse(p, cx + 100, top + 545, 16, 18, kSkin);
    FillRect(p, static_cast<int>(cx) - 18, top + 240, 36, 50, kSkin);
    FillEllipse(p, cx, top + 295, 30, 14, Argb(255, 250, 250, 250));
    // Head and hair.
    FillEllipse(p, cx, top + 190, 62, 72, kSkin);
    FillEllipse(p, cx, top + 140, 70, 44, look.hair);
    FillEllipse(p, cx - 58, top + 175, 16, 45, look.hair);
    FillEllipse(p, cx + 58, top + 175, 16, 45, look.hair);
    // Eyes, brows and mouth by expression.
    const bool surprised = face == Face::kSurprised;
    const double eyeRy = surprised ? 12 : 9;
    for (double side : {-1.0, 1.0}) {
        const double ex = cx + side * 24;
        FillEllipse(p, ex, top + 195, 8, eyeRy, Argb(255, 60, 40, 50));
        FillEllipse(p, ex + 2, top + 191, 2.5, 3, Argb(255, 255, 255, 255));
        FillRect(p, static_cast<int>(ex) - 9, top + (surprised ? 172 : 178), 18, 3, look.hair);
    }
    if (surprised) {
        FillEllipse(p, cx, top + 232, 8, 10, Argb(255, 170, 70, 80));
    } else {
        FillEllipse(p, cx, top + 228, 16, 9, Argb(255, 190, 80, 90));
        FillEllipse(p, cx, top + 223, 18, 8, kSkin);
    }
    FillEllipse(p, cx - 36, top + 215, 10, 5, Argb(90, 240, 120, 130));
    FillEllipse(p, cx + 36, top + 215, 10, 5, Argb(90, 240, 120, 130));
    return p;
}

// The kernel of each seed of each level of the mini-game (left, top): the game's hit areas
// are these rectangles (demo/script/_mg_sys.txt), and the game paints them black.
constexpr int kKernelWidth = 30, kKernelHeight = 14;
constexpr int kSeeds[4][3][2] = {
    {{127, 429}, {527, 259}, {697, 479}},
    {{67, 309}, {387, 489}, {607, 169}},
    {{257, 209}, {477, 429}, {727, 309}},
    {{157, 529}, {407, 149}, {657, 389}},
};

// A dark seed lying on its side, centred at (cx, cy): a brown rim round a body as dark
// as the kernel the game paints black, pointed at one end, with a glint along its top;
// s scales it.
void Seed(Picture& p, double cx, double cy, double s) {
    const std::uint32_t rim = Argb(255, 130, 86, 44), body = Argb(255, 14, 10, 8);
    FillEllipse(p, cx + 3 * s, cy + 9 * s, 25 * s, 8 * s, Argb(80, 0, 0, 0));
    FillEllipse(p, cx + 21 * s, cy, 10 * s, 8 * s, rim);
    FillEllipse(p, cx, cy, 24 * s, 14 * s, rim);
    FillEllipse(p, cx + 19 * s, cy, 8 * s, 6 * s, body);
    FillEllipse(p, cx, cy, 21 * s, 11.5 * s, body);
    FillEllipse(p, cx - 4 * s, cy - 9 * s, 10 * s, 1.5 * s, Argb(220, 190, 140, 90));
    const int kx = static_cast<int>(std::lround(cx - kKernelWidth / 2.0 * s));
    const int ky = static_cast<int>(std::lround(cy - kKernelHeight / 2.0 * s));
    FillRect(p, kx, ky, static_cast<int>(std::lround(kKernelWidth * s)),
             static_cast<int>(std::lround(kKernelHeight * s)), Argb(255, 0, 0, 0));
}

// The greenhouse at one time of day: glass panes over a lawn, pots of plants, and the
// three seeds of the level.
Picture Greenhouse(int level) {
    const std::uint32_t skies[4][2] = {{Argb(255, 200, 225, 245), Argb(255, 235, 245, 250)},
                                       {Argb(255, 150, 200, 240), Argb(255, 220, 240, 250)},
                                       {Argb(255, 240, 180, 130), Argb(255, 250, 225, 190)},
                                       {Argb(255, 60, 70, 120), Argb(255, 120, 120, 170)}};
    Picture p = Blank(800, 600);
    Gradient(p, 0, 600, skies[level][0], skies[level][1]);
    for (int x = 0; x < 800; x += 100) FillRect(p, x, 0, 6, 600, Argb(255, 235, 235, 240));
    for (int y = 0; y < 600; y += 120) FillRect(p, 0, y, 800, 6, Argb(255, 235, 235, 240));
    FillRect(p, 0, 480, 800, 120, Argb(255, 110, 90, 70));
    for (int i = 0; i < 7; ++i) {
        const double cx = 60 + i * 115, base = 470 - (i % 2) * 240;
        FillRect(p, static_cast<int>(cx) - 30, static_cast<int>(base), 60, 45, Argb(255, 190, 100, 60));
        FillEllipse(p, cx, base - 30, 50, 45, Argb(255, 70 + i * 8, 150, 80));
        FillEllipse(p, cx - 20, base - 55, 16, 12, Argb(255, 240, 120 + i * 15, 150));
    }
    for (const auto& s : kSeeds[level]) Seed(p, s[0] + kKernelWidth / 2.0, s[1] + kKernelHeight / 2.0, 1.0);
    return p;
}

Picture HelpPanel() {
    Picture p = Blank(260, 70, Argb(150, 20, 30, 40));
    Border(p, 0, 0, 260, 70, 2, Argb(255, 240, 240, 240));
    // A magnifier, the wheel and the seeds to find, as the game draws them.
    FillEllipse(p, 35, 32, 18, 18, Argb(255, 240, 240, 240));
    FillEllipse(p, 35, 32, 13, 13, Argb(255, 120, 170, 220));
    FillRect(p, 47, 44, 14, 6, Argb(255, 240, 240, 240));
    FillEllipse(p, 110, 35, 14, 22, Argb(255, 240, 240, 240));
    FillRect(p, 108, 20, 4, 12, Argb(255, 60, 60, 60));
    for (int i = 0; i < 3; ++i) Seed(p, 170 + i * 30, 35, 0.6);
    return p;
}

// Aoi's face, brightening level by level.
Picture Faces() {
    Picture p = Blank(480, 120);
    for (int level = 0; level < 4; ++level) {
        const double cx = 60 + level * 120;
        FillEllipse(p, cx, 62, 50, 54, Argb(255, 70, 45, 50));
        FillEllipse(p, cx, 68, 40, 44, kSkin);
        FillEllipse(p, cx, 30, 44, 20, Argb(255, 70, 45, 50));
        for (double side : {-1.0, 1.0})
            FillEllipse(p, cx + side * 15, 64, 5, 6 - level, Argb(255, 60, 40, 50));
        FillEllipse(p, cx, 90, 6 + level * 3, 3 + level * 2, Argb(255, 190, 80, 90));
    }
    return p;
}

// A seven-segment digit in a 20 x 32 cell at (x, y), scaled by s.
void SegmentDigit(Picture& p, int x, int y, int digit, int s, std::uint32_t argb) {
    static const char* const kSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                              "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    // x, y, width, height of segments a .. g.
    static const int kRects[7][4] = {{4, 2, 12, 3},  {15, 4, 3, 12}, {15, 16, 3, 12}, {4, 27, 12, 3},
                                     {2, 16, 3, 12}, {2, 4, 3, 12},  {4, 15, 12, 3}};
    for (const char* c = kSegments[digit % 10]; *c; ++c) {
        const int* r = kRects[*c - 'a'];
        FillRect(p, x + r[0] * s, y + r[1] * s, r[2] * s, r[3] * s, argb);
    }
}

// Seven-segment digits 0 .. 9 in 20 x 32 cells, then the colon.
Picture Digits() {
    Picture p = Blank(220, 32);
    const std::uint32_t on = Argb(255, 255, 250, 230);
    for (int d = 0; d < 10; ++d) SegmentDigit(p, d * 20, 0, d, 1, on);
    FillRect(p, 208, 9, 4, 4, on);
    FillRect(p, 208, 20, 4, 4, on);
    return p;
}

// A leaf of a tear-off calendar, 140 x 150: the month in the red band under two
// rings, the day below it in large digits.
Picture CalendarLeaf(int month, int day) {
    Picture p = Blank(140, 150);
    FillRect(p, 0, 6, 140, 144, Argb(255, 250, 248, 240));
    Border(p, 0, 6, 140, 144, 2, Argb(255, 120, 110, 100));
    FillRect(p, 2, 8, 136, 34, Argb(255, 200, 60, 60));
    for (int x : {40, 100}) {
        FillEllipse(p, x, 8, 6, 6, Argb(255, 90, 90, 100));
        FillEllipse(p, x, 8, 3, 3, Argb(255, 250, 248, 240));
    }
    const std::uint32_t white = Argb(255, 255, 255, 255);
    SegmentDigit(p, 50, 9, month / 10, 1, white);
    SegmentDigit(p, 70, 9, month % 10, 1, white);
    const std::uint32_t ink = Argb(255, 60, 60, 70);
    SegmentDigit(p, 16, 46, day / 10, 3, ink);
    SegmentDigit(p, 72, 46, day % 10, 3, ink);
    return p;
}

// The gauge, 160 x 32: three hearts on a dark plate, the first `level` of them lit.
Picture GaugeBar(int level) {
    Picture p = Blank(160, 32, Argb(170, 30, 20, 40));
    Border(p, 0, 0, 160, 32, 2, Argb(255, 240, 200, 220));
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t colour = i < level ? Argb(255, 240, 90, 140) : Argb(255, 90, 70, 90);
        const double cx = 30 + i * 50;
        FillEllipse(p, cx - 6, 13, 8, 7, colour);
        FillEllipse(p, cx + 6, 13, 8, 7, colour);
        for (int row = 0; row < 10; ++row)
            FillRect(p, static_cast<int>(cx) - 13 + row, 15 + row, 26 - 2 * row, 1, colour);
    }
    return p;
}

Picture Parts() {
    Picture p = Blank(384, 256);
    // Score popups: a small and a large star of light.
    FillEllipse(p, 24, 24, 20, 20, Argb(255, 250, 220, 80));
    FillEllipse(p, 24, 24, 9, 9, Argb(255, 255, 255, 230));
    FillEllipse(p, 72, 24, 23, 23, Argb(255, 250, 150, 60));
    FillEllipse(p, 72, 24, 12, 12, Argb(255, 255, 240, 200));
    // The burst's petal.
    FillEllipse(p, 108, 12, 11, 7, Argb(255, 250, 160, 190));
    // The cursor: a frame with a cross.
    Border(p, 0, 64, 64, 64, 3, Argb(255, 255, 255, 255));
    FillRect(p, 30, 76, 4, 40, Argb(200, 255, 255, 255));
    FillRect(p, 12, 94, 40, 4, Argb(200, 255, 255, 255));
    // The end button: normal, hover, pressed.
    const std::uint32_t faces[3] = {Argb(255, 90, 120, 90), Argb(255, 120, 170, 120), Argb(255, 60, 90, 60)};
    for (int s = 0; s < 3; ++s) {
        FillRect(p, s * 112, 160, 112, 40, faces[s]);
        Border(p, s * 112, 160, 112, 40, 3, Argb(255, 240, 240, 230));
        FillRect(p, s * 112 + 40, 176, 32, 8, Argb(255, 240, 240, 230));
    }
    return p;
}

}  // namespace

// Fine lines and coloured corners show a picture that is cut, shifted or scaled badly.
Picture TestBase() {
    Picture p = Blank(800, 600);
    FillRect(p, 0, 0, 800, 600, Argb(255, 96, 96, 104));
    for (int x = 0; x < 800; x += 40) FillRect(p, x, 0, 1, 600, Argb(255, 200, 200, 210));
    for (int y = 0; y < 600; y += 40) FillRect(p, 0, y, 800, 1, Argb(255, 200, 200, 210));
    FillRect(p, 0, 0, 40, 40, Argb(255, 220, 60, 60));
    FillRect(p, 760, 0, 40, 40, Argb(255, 60, 200, 80));
    FillRect(p, 0, 560, 40, 40, Argb(255, 60, 90, 220));
    FillRect(p, 760, 560, 40, 40, Argb(255, 230, 210, 60));
    return p;
}

// Soft edges on transparency show how the character layer blends.
Picture TestLogo() {
    Picture p = Blank(320, 700);
    FillEllipse(p, 160, 260, 130, 130, Argb(160, 255, 255, 255));
    FillEllipse(p, 160, 260, 100, 100, Argb(255, 200, 75, 90));
    FillEllipse(p, 160, 260, 50, 50, Argb(255, 250, 240, 220));
    return p;
}

namespace {

// The gallery's items on its 800 x 600 pictures: the CG group, the scene, the two music
// items, the stop and the way back (left, top, width, height; demo/scenario/gallery.txt).
constexpr int kGalleryItems[6][4] = {
    {80, 130, 280, 210}, {440, 130, 280, 210}, {80, 420, 150, 60},
    {250, 420, 150, 60}, {420, 420, 130, 60},  {590, 420, 130, 60},
};

// The fountain close up, a rainbow over it.
Picture FountainCg() {
    Picture p = Blank(800, 600);
    Gradient(p, 0, 330, Argb(255, 130, 185, 240), Argb(255, 215, 235, 250));
    const std::uint32_t bands[] = {Argb(120, 240, 80, 80),  Argb(120, 250, 170, 60), Argb(120, 250, 240, 90),
                                   Argb(120, 90, 200, 100), Argb(120, 80, 140, 240), Argb(120, 150, 90, 220)};
    for (int y = 0; y < 330; ++y)
        for (int x = 0; x < 800; ++x) {
            const double dx = (x - 400.0) / 330.0, dy = (y - 330.0) / 260.0;
            const int band = static_cast<int>((1.0 - std::sqrt(dx * dx + dy * dy)) * 60.0);
            if (band >= 0 && band < 6) grptool::Blend(p, x, y, bands[band], 1.0);
        }
    Gradient(p, 330, 600, Argb(255, 110, 170, 85), Argb(255, 70, 125, 55));
    FillEllipse(p, 400, 470, 330, 90, Argb(255, 160, 160, 172));
    FillEllipse(p, 400, 460, 300, 70, Argb(255, 110, 165, 225));
    FillRect(p, 375, 260, 50, 200, Argb(255, 175, 175, 188));
    FillEllipse(p, 400, 262, 110, 26, Argb(255, 175, 175, 188));
    for (int i = 0; i < 24; ++i)
        FillEllipse(p, 300 + (i * 37) % 200, 150 + (i * 53) % 110, 5, 9, Argb(180, 235, 245, 255));
    return p;
}

// The greenhouse floor strewn with seeds, twice the screen each way, so the viewer
// scrolls it at the screen's edges; a pot stands in each corner.
Picture SeedsCg() {
    Picture p = Blank(1600, 1200);
    Gradient(p, 0, 1200, Argb(255, 175, 145, 112), Argb(255, 120, 92, 72));
    for (int x = 0; x < 1600; x += 160) FillRect(p, x, 0, 4, 1200, Argb(255, 150, 120, 95));
    for (int y = 0; y < 1200; y += 160) FillRect(p, 0, y, 1600, 4, Argb(255, 150, 120, 95));
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % range);
    };
    for (int i = 0; i < 240; ++i) {
        const double x = 40 + next(1520), y = 40 + next(1120);
        FillEllipse(p, x, y, 9, 6, Argb(255, 70 + (i % 5) * 10, 48, 28));
    }
    const int corners[4][2] = {{120, 140}, {1480, 140}, {120, 1060}, {1480, 1060}};
    for (const auto& c : corners) {
        FillRect(p, c[0] - 60, c[1], 120, 100, Argb(255, 190, 100, 60));
        FillEllipse(p, c[0], c[1] - 40, 110, 80, Argb(255, 70, 150, 80));
        FillEllipse(p, c[0] - 30, c[1] - 80, 24, 18, Argb(255, 245, 150, 170));
    }
    return p;
}

// Nearest-neighbour copy of the whole of src into the rectangle of dst.
void PasteScaled(Picture& dst, const Picture& src, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            dst.At(static_cast<std::uint32_t>(x + i), static_cast<std::uint32_t>(y + j)) =
                src.At(static_cast<std::uint32_t>(i * static_cast<int>(src.width) / w),
                       static_cast<std::uint32_t>(j * static_cast<int>(src.height) / h));
}

// The gallery's background and, lit, its items when pointed at or chosen: thumbnails of
// the CGs in frames, notes for the music, a square to stop it, an arrow back, and the
// percent sign after the percentage of CGs seen (its digits at 640, 40).
Picture GalleryBase(bool lit) {
    Picture p = Blank(800, 600);
    Gradient(p, 0, 600, Argb(255, 24, 48, 56), Argb(255, 12, 26, 34));
    FillRect(p, 0, 30, 800, 52, Argb(255, 36, 72, 82));
    FillEllipse(p, 712, 50, 6, 6, Argb(255, 240, 240, 230));
    FillEllipse(p, 730, 68, 6, 6, Argb(255, 240, 240, 230));
    for (int d = 0; d < 34; ++d) FillRect(p, 734 - d * 28 / 34, 42 + d, 3, 1, Argb(255, 240, 240, 230));
    const std::uint32_t frame = lit ? Argb(255, 250, 220, 120) : Argb(255, 140, 150, 150);
    const std::uint32_t face = lit ? Argb(255, 70, 110, 120) : Argb(255, 40, 70, 80);
    PasteScaled(p, FountainCg(), kGalleryItems[0][0], kGalleryItems[0][1], kGalleryItems[0][2],
                kGalleryItems[0][3]);
    PasteScaled(p, SeedsCg(), kGalleryItems[1][0], kGalleryItems[1][1], kGalleryItems[1][2],
                kGalleryItems[1][3]);
    for (int i = 2; i < 6; ++i)
        FillRect(p, kGalleryItems[i][0], kGalleryItems[i][1], kGalleryItems[i][2], kGalleryItems[i][3], face);
    // Inside the items, where the lit picture shows.
    for (const auto& r : kGalleryItems) Border(p, r[0], r[1], r[2], r[3], 4, frame);
    const std::uint32_t mark = lit ? Argb(255, 255, 250, 220) : Argb(255, 200, 205, 200);
    for (int i = 2; i < 4; ++i) {
        const int x = kGalleryItems[i][0] + 60, y = kGalleryItems[i][1] + 40;
        FillEllipse(p, x, y, 10, 7, mark);
        FillRect(p, x + 7, y - 28, 3, 28, mark);
        if (i == 3) {
            FillEllipse(p, x + 30, y - 4, 10, 7, mark);
            FillRect(p, x + 37, y - 32, 3, 28, mark);
            FillRect(p, x + 7, y - 32, 33, 4, mark);
        }
    }
    FillRect(p, kGalleryItems[4][0] + 50, kGalleryItems[4][1] + 15, 30, 30, mark);
    const int bx = kGalleryItems[5][0] + 40, by = kGalleryItems[5][1] + 30;
    for (int d = 0; d < 16; ++d) FillRect(p, bx + d, by - d, 3, 2 * d + 1, mark);
    FillRect(p, bx + 16, by - 5, 36, 11, mark);
    return p;
}

// What covers an item not seen yet: a padlock on grey.
Picture GalleryLocked() {
    Picture p = Blank(280, 210, Argb(255, 60, 64, 68));
    Border(p, 0, 0, 280, 210, 3, Argb(255, 100, 104, 108));
    FillEllipse(p, 140, 88, 34, 36, Argb(255, 170, 170, 176));
    FillEllipse(p, 140, 88, 22, 24, Argb(255, 60, 64, 68));
    FillRect(p, 98, 96, 84, 64, Argb(255, 190, 170, 90));
    FillEllipse(p, 140, 122, 8, 8, Argb(255, 60, 50, 30));
    FillRect(p, 137, 124, 6, 20, Argb(255, 60, 50, 30));
    return p;
}

// Laid over a group seen only in part: a veil with a ribbon across its corner.
Picture GalleryPartial() {
    Picture p = Blank(280, 210, Argb(90, 20, 30, 40));
    for (int y = 0; y < 90; ++y) FillRect(p, 190 + y, y, 30, 1, Argb(230, 220, 180, 70));
    return p;
}

}  // namespace

namespace {

// The character viewer's pictures (demo/script/_charaview.txt): the figure of Character
// waving its right hand (the picture's right), and a close-up of head and shoulders.
Picture Waving(Picture p, std::uint32_t clothes) {
    const double cx = 160;
    const int top = 90;
    // The lowered arm goes; the body's edge under its hand is the clothes again.
    FillRect(p, static_cast<int>(cx) + 96, top + 300, 64, 280, 0);
    FillRect(p, static_cast<int>(cx) + 76, top + 500, 20, 70, clothes);
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        FillEllipse(p, cx + 95 + 40 * t, top + 345 - 175 * t, 21, 21, clothes);
    }
    FillEllipse(p, cx + 140, top + 150, 17, 19, kSkin);
    return p;
}

// 1.6 times larger around the face, which stays where it was.
Picture CloseUp(const Picture& src) {
    Picture p = Blank(src.width, src.height);
    const double scale = 1.6, fx = 160, fy = 290;
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const double sx = fx + (x + 0.5 - fx) / scale, sy = fy + (y + 0.5 - fy) / scale;
            if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
            p.At(x, y) = src.pixels[static_cast<std::size_t>(sy) * src.width + static_cast<std::size_t>(sx)];
        }
    return p;
}

struct NamedPicture {
    std::string name;
    Picture picture;
};

// cv_<who>_c<costume>_p<pose>_e<face>: two costumes, standing or waving, smiling or
// surprised; with closeUps also the standing ones in close-up, "_u" after the face.
void ViewerFigures(std::vector<NamedPicture>& out, const char* who, const Look& look,
                   std::uint32_t secondClothes, bool closeUps) {
    for (int costume = 1; costume <= 2; ++costume) {
        Look worn = look;
        if (costume == 2) worn.clothes = secondClothes;
        for (int pose = 1; pose <= 2; ++pose)
            for (int face = 1; face <= 2; ++face) {
                Picture p = Character(worn, face == 1 ? Face::kSmile : Face::kSurprised);
                if (pose == 2) p = Waving(p, worn.clothes);
                const std::string name = std::string("cv_") + who + "_c" + std::to_string(costume) + "_p" +
                                         std::to_string(pose) + "_e" + std::to_string(face);
                if (closeUps && pose == 1) out.push_back({name + "_u", CloseUp(p)});
                out.push_back({name, std::move(p)});
            }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sceneart OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const Look aoi{Argb(255, 70, 45, 50), Argb(255, 200, 75, 90), true};
    const Look yu{Argb(255, 120, 80, 45), Argb(255, 60, 90, 160), false};
    const struct {
        const char* name;
        Picture picture;
    } pictures[] = {
        {"bg_garden", Garden(false)},
        {"bg_garden_evening", Garden(true)},
        {"bg_room", Room()},
        {"bg_greenhouse", Greenhouse()},
        {"mask_ring", RingMask()},
        {"ch_aoi_01", Character(aoi, Face::kSmile)},
        {"ch_aoi_02", Character(aoi, Face::kSurprised)},
        {"ch_yu_01", Character(yu, Face::kSmile)},
        {"ch_yu_02", Character(yu, Face::kSurprised)},
        {"mg_lv00", Greenhouse(0)},
        {"mg_lv01", Greenhouse(1)},
        {"mg_lv02", Greenhouse(2)},
        {"mg_lv03", Greenhouse(3)},
        {"mg_option", HelpPanel()},
        {"mg_face", Faces()},
        {"mg_number", Digits()},
        {"mg_parts", Parts()},
        {"sys_test_logo_base", TestBase()},
        {"sys_test_logo", TestLogo()},
        {"cal_0401", CalendarLeaf(4, 1)},
        {"cal_0402", CalendarLeaf(4, 2)},
        {"cal_0403", CalendarLeaf(4, 3)},
        {"ecs_gauge_01", GaugeBar(1)},
        {"ecs_gauge_02", GaugeBar(2)},
        {"ecs_gauge_03", GaugeBar(3)},
        {"cg_fountain", FountainCg()},
        {"cg_seeds", SeedsCg()},
        {"gal_base", GalleryBase(false)},
        {"gal_button", GalleryBase(true)},
        {"gal_locked", GalleryLocked()},
        {"gal_partial", GalleryPartial()},
        {"sys_number", Digits()},
    };
    const auto save = [&dir](const std::string& name, const Picture& picture) {
        std::string error;
        const std::string path = dir + "/" + name + ".png";
        if (grptool::WritePng(path, picture, &error)) return true;
        std::fprintf(stderr, "sceneart: %s: %s\n", path.c_str(), error.c_str());
        return false;
    };
    for (const auto& p : pictures)
        if (!save(p.name, p.picture)) return 1;
    std::vector<NamedPicture> viewer;
    ViewerFigures(viewer, "aoi", aoi, Argb(255, 90, 150, 100), true);
    ViewerFigures(viewer, "yu", yu, Argb(255, 170, 125, 70), true);
    for (const NamedPicture& p : viewer)
        if (!save(p.name, p.picture)) return 1;
    return 0;
}
