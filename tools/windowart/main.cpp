// windowart: draws the message window's pictures of the sample game as PNG files.
//   windowart OUTDIR
// Writes sys_window_base, sys_window_frame, sys_click_wait, sys_window_button,
// sys_window_menu and sys_screen_frame (.png) into OUTDIR, sized for an 800 x 600 game
// whose window is 760 x 170 (see demo/script/_system.txt).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/grp/grp_encoder.h"
#include "tools/grp/png_io.h"

namespace {

constexpr std::uint32_t kWindowWidth = 760;
constexpr std::uint32_t kWindowHeight = 170;

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

grptool::Picture Blank(std::uint32_t width, std::uint32_t height, std::uint32_t argb = 0) {
    grptool::Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * height, argb);
    return p;
}

void FillRect(grptool::Picture& p, int x, int y, int w, int h, std::uint32_t argb) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (xx >= 0 && yy >= 0 && xx < static_cast<int>(p.width) && yy < static_cast<int>(p.height))
                p.At(static_cast<std::uint32_t>(xx), static_cast<std::uint32_t>(yy)) = argb;
}

void Border(grptool::Picture& p, int x, int y, int w, int h, int t, std::uint32_t argb) {
    FillRect(p, x, y, w, t, argb);
    FillRect(p, x, y + h - t, w, t, argb);
    FillRect(p, x, y, t, h, argb);
    FillRect(p, x + w - t, y, t, h, argb);
}

// White, so that the player's window colour tints it exactly; the corners rounded off.
grptool::Picture WindowBase() {
    grptool::Picture p = Blank(kWindowWidth, kWindowHeight, Argb(255, 255, 255, 255));
    const int r = 12;
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x) {
            const double d = std::hypot(r - x - 0.5, r - y - 0.5);
            if (d <= r) continue;
            const int w = static_cast<int>(kWindowWidth), h = static_cast<int>(kWindowHeight);
            for (auto [cx, cy] : {std::pair{x, y}, {w - 1 - x, y}, {x, h - 1 - y}, {w - 1 - x, h - 1 - y}})
                p.At(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy)) = 0;
        }
    return p;
}

// A thin light border inside the base and a plate for the speaker's name.
grptool::Picture WindowFrame() {
    grptool::Picture p = Blank(kWindowWidth, kWindowHeight);
    Border(p, 6, 6, static_cast<int>(kWindowWidth) - 12, static_cast<int>(kWindowHeight) - 12, 2,
           Argb(220, 200, 215, 235));
    FillRect(p, 20, 10, 200, 30, Argb(150, 40, 60, 90));
    Border(p, 20, 10, 200, 30, 1, Argb(230, 200, 215, 235));
    return p;
}

// Four 16 x 16 frames of a triangle that sinks and comes back.
grptool::Picture ClickWait() {
    grptool::Picture p = Blank(64, 16);
    const int drop[4] = {0, 2, 4, 2};
    for (int f = 0; f < 4; ++f)
        for (int row = 0; row < 8; ++row)
            FillRect(p, f * 16 + 1 + row, 3 + drop[f] + row, 14 - 2 * row, 1, Argb(255, 240, 240, 255));
    return p;
}

// Two 24 x 24 button faces: normal and highlighted.
grptool::Picture WindowButtons() {
    grptool::Picture p = Blank(48, 24);
    FillRect(p, 2, 2, 20, 20, Argb(200, 60, 80, 120));
    FillRect(p, 26, 2, 20, 20, Argb(230, 110, 140, 190));
    return p;
}

grptool::Picture ButtonBar() {
    grptool::Picture p = Blank(200, 40, Argb(180, 30, 40, 60));
    Border(p, 0, 0, 200, 40, 1, Argb(230, 200, 215, 235));
    return p;
}

// The sample game draws no decoration around its picture: a clear strip.
grptool::Picture ScreenFrame() { return Blank(960, 8); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: windowart OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        grptool::Picture picture;
    } pictures[] = {
        {"sys_window_base", WindowBase()}, {"sys_window_frame", WindowFrame()},
        {"sys_click_wait", ClickWait()},   {"sys_window_button", WindowButtons()},
        {"sys_window_menu", ButtonBar()},  {"sys_screen_frame", ScreenFrame()},
    };
    for (const auto& p : pictures) {
        std::string error;
        const std::string path = dir + "/" + p.name + ".png";
        if (!grptool::WritePng(path, p.picture, &error)) {
            std::fprintf(stderr, "windowart: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
