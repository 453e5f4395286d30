/*
 * Checks a BGR picture against a binary PPM on disk, or writes it there when the environment
 * variable is exactly "1". The size check runs first in both modes, so a picture that doesn't fit
 * its dimensions can't replace a reference or reach the pixel loops. Failures come back as text
 * for the test to print.
 */
#include "tests/common/reference_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testing_support {

std::string CompareWithReference(const std::string& path, int width, int height,
                                 const std::vector<std::uint8_t>& bgr, int tolerance) {
    if (bgr.size() != static_cast<std::size_t>(width) * height * 3) return "picture has the wrong size";
    const char* rewrite = std::getenv("BELMORAN_REWRITE_REFERENCES");
    if (rewrite && std::strcmp(rewrite, "1") == 0) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return "cannot write " + path;
        std::fprintf(f, "P6\n%d %d\n255\n", width, height);
        for (std::size_t i = 0; i < bgr.size(); i += 3) {
            unsigned char rgb[3] = {bgr[i + 2], bgr[i + 1], bgr[i]};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
        return "";
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "no reference " + path + " (run with BELMORAN_REWRITE_REFERENCES=1)";
    int w = 0, h = 0, max = 0;
    // The fgetc takes the one whitespace byte that ends a PPM header; without it each sample would
    // be read one byte late.
    if (std::fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3 || std::fgetc(f) == EOF || w != width ||
        h != height || max != 255) {
        std::fclose(f);
        return "reference " + path + " has another size";
    }
    std::vector<std::uint8_t> rgb(bgr.size());
    std::size_t got = std::fread(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
    if (got != rgb.size()) return "reference " + path + " is short";
    int bad = 0;
    std::string first;
    for (std::size_t i = 0; i < bgr.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            // The file holds RGB, so for k = 0 the picture's byte i + 2 meets the file's byte i.
            int d = static_cast<int>(bgr[i + 2 - k]) - static_cast<int>(rgb[i + k]);
            if (d > tolerance || d < -tolerance) {
                if (bad++ == 0) {
                    // With width 4, byte 27 is pixel 9, reported as (1, 2).
                    std::size_t p = i / 3;
                    first = "first at (" + std::to_string(p % width) + ", " + std::to_string(p / width) + ")";
                }
            }
        }
    if (bad) return std::to_string(bad) + " channel values differ from " + path + ", " + first;
    return "";
}

}  // namespace testing_support
