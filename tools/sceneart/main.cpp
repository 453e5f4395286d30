// sceneart: draws the sample game's scene pictures as PNG files.
//   sceneart OUTDIR
// Writes bg_garden and bg_greenhouse (800 x 600), the rule mask mask_ring (800 x 600,
// grey rings) and the characters ch_aoi_01, ch_aoi_02, ch_yu_01 and ch_yu_02 (320 x 700,
// transparent around the figure; 01 smiling, 02 surprised) into OUTDIR. A character
// picture stands 100 pixels above its natural place in the game, so a 700-high picture
// reaches the foot of a 600-high game picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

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

// A lawn under a sky, a path to a fountain, trees on the horizon and flower beds.
Picture Garden() {
    Picture p = Blank(800, 600);
    Gradient(p, 0, 270, Argb(255, 150, 195, 240), Argb(255, 225, 238, 250));
    for (int i = 0; i < 12; ++i)
        FillEllipse(p, 35 + i * 70, 262 - (i % 3) * 12, 60, 50 + (i % 2) * 15, Argb(255, 60, 110, 70));
    Gradient(p, 270, 600, Argb(255, 120, 180, 90), Argb(255, 80, 140, 60));
    for (int y = 270; y < 600; ++y) {
        const double t = (y - 270) / 330.0;
        const int half = static_cast<int>(12 + t * 110);
        FillRect(p, 400 - half, y, 2 * half, 1, Argb(255, 205, 195, 170));
    }
    FillEllipse(p, 400, 345, 160, 42, Argb(255, 165, 165, 175));
    FillEllipse(p, 400, 340, 142, 32, Argb(255, 120, 170, 225));
    FillRect(p, 390, 270, 20, 70, Argb(255, 175, 175, 185));
    FillEllipse(p, 400, 272, 48, 12, Argb(255, 175, 175, 185));
    FillEllipse(p, 400, 250, 14, 26, Argb(170, 220, 240, 255));
    const std::uint32_t flowers[] = {Argb(255, 240, 90, 110), Argb(255, 250, 220, 80),
                                     Argb(255, 250, 250, 250), Argb(255, 200, 120, 230)};
    for (int i = 0; i < 40; ++i) {
        const int row = i / 10, col = i % 10;
        const double y = 420 + row * 45, spread = 18 + row * 6;
        FillEllipse(p, 30 + col * spread, y, 7 + row, 6 + row, flowers[(i * 7) % 4]);
        FillEllipse(p, 770 - col * spread, y + 10, 7 + row, 6 + row, flowers[(i * 5 + 1) % 4]);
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

// Rule mask: grey levels in rings from the middle outwards, so the new picture opens as
// a growing circle with a soft edge.
Picture RingMask() {
    Picture p = Blank(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const double d = std::sqrt((x - 400.0) * (x - 400.0) + (y - 300.0) * (y - 300.0)) / 500.0;
            const auto v = static_cast<std::uint32_t>(std::min(d, 1.0) * 255.0);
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
        {"bg_garden", Garden()},
        {"bg_greenhouse", Greenhouse()},
        {"mask_ring", RingMask()},
        {"ch_aoi_01", Character(aoi, Face::kSmile)},
        {"ch_aoi_02", Character(aoi, Face::kSurprised)},
        {"ch_yu_01", Character(yu, Face::kSmile)},
        {"ch_yu_02", Character(yu, Face::kSurprised)},
    };
    for (const auto& p : pictures) {
        std::string error;
        const std::string path = dir + "/" + p.name + ".png";
        if (!grptool::WritePng(path, p.picture, &error)) {
            std::fprintf(stderr, "sceneart: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
