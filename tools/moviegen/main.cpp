// moviegen opening OUT.avi    the sample game's opening movie (320 x 240, 3 s, a tone)
// moviegen fountain OUT.avi BACKDROP.png X Y
//                            the sample game's layer movie (288 x 72, 2 s, looping, silent):
//                            the rectangle at (X, Y) of the backdrop, its water rippling
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/grp/png_io.h"
#include "tools/moviegen/movie_fixture.h"

namespace {

// Where the fountain's column meets its water in the sample game's garden.
constexpr double kRippleX = 400, kRippleY = 340;

// The rectangle of the picture, as rows of red, green and blue; false when it does not fit.
bool Crop(const grptool::Picture& picture, int x, int y, int w, int h, std::vector<std::uint8_t>* out) {
    if (x < 0 || y < 0 || x + w > static_cast<int>(picture.width) || y + h > static_cast<int>(picture.height))
        return false;
    out->clear();
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
            const std::uint32_t argb =
                picture.At(static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row));
            out->push_back(static_cast<std::uint8_t>(argb >> 16));
            out->push_back(static_cast<std::uint8_t>(argb >> 8));
            out->push_back(static_cast<std::uint8_t>(argb));
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 6) {
        std::fprintf(stderr,
                     "usage: moviegen opening OUT.avi | moviegen fountain OUT.avi BACKDROP.png X Y\n");
        return 2;
    }
    moviegen::MovieSpec spec;
    if (std::strcmp(argv[1], "opening") == 0 && argc == 3) {
        spec.width = 320;
        spec.height = 240;
        spec.fps = 15;
        spec.frames = 45;
        spec.toneHz = 330.0;
        spec.painter = moviegen::OpeningPainter();
    } else if (std::strcmp(argv[1], "fountain") == 0 && argc == 6) {
        spec.width = 288;
        spec.height = 72;
        spec.fps = 10;
        spec.frames = 20;
        spec.toneHz = 0;
        grptool::Picture backdrop;
        std::string error;
        if (!grptool::ReadPng(argv[3], &backdrop, &error)) {
            std::fprintf(stderr, "moviegen: %s: %s\n", argv[3], error.c_str());
            return 1;
        }
        const int x = std::atoi(argv[4]), y = std::atoi(argv[5]);
        std::vector<std::uint8_t> rgb;
        if (!Crop(backdrop, x, y, spec.width, spec.height, &rgb)) {
            std::fprintf(stderr, "moviegen: the movie does not fit inside %s at %d, %d\n", argv[3], x, y);
            return 1;
        }
        spec.painter = moviegen::FountainPainter(std::move(rgb), kRippleX - x, kRippleY - y);
    } else {
        std::fprintf(stderr, "moviegen: unknown movie %s\n", argv[1]);
        return 2;
    }
    std::string error;
    if (!moviegen::WriteMovie(argv[2], spec, &error)) {
        std::fprintf(stderr, "moviegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
