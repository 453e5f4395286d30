// moviegen opening OUT.avi    the sample game's opening movie (320 x 240, 3 s, a tone)
// moviegen fountain OUT.avi   the sample game's layer movie (160 x 120, 2 s, looping, silent)
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/moviegen/movie_fixture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: moviegen opening|fountain OUT.avi\n");
        return 2;
    }
    moviegen::MovieSpec spec;
    if (std::strcmp(argv[1], "opening") == 0) {
        spec.width = 320;
        spec.height = 240;
        spec.fps = 15;
        spec.frames = 45;
        spec.toneHz = 330.0;
        spec.painter = moviegen::OpeningPainter();
    } else if (std::strcmp(argv[1], "fountain") == 0) {
        spec.width = 160;
        spec.height = 120;
        spec.fps = 10;
        spec.frames = 20;
        spec.toneHz = 0;
        spec.painter = moviegen::FountainPainter();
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
