#pragma once
// Writes small movies for tests and the sample game: frames painted by a callback, an
// optional sine tone, encoded as MPEG-4 video with 16-bit PCM sound in an AVI file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moviegen {

// Paints frame `index` into rgb: height rows of width x 3 bytes (red, green, blue), top first.
using Painter = std::function<void(int index, int width, int height, std::uint8_t* rgb)>;

struct MovieSpec {
    int width = 64;
    int height = 32;
    int frames = 10;
    int fps = 10;
    // 0: no sound stream.
    double toneHz = 440.0;
    // false: no video stream, only the sound of `frames` frames' length.
    bool video = true;
    int sampleRate = 22050;
    Painter painter;
};

// False and why on failure.
bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string* error);

// Painters: one solid colour per frame (cycling through the list), and the sample
// game's pictures.
Painter SolidColours(std::vector<std::uint32_t> rgbColours);
Painter OpeningPainter();
// backdrop: the movie's rectangle of the picture it plays on (width x height x 3 bytes,
// red, green, blue); (cx, cy) the middle of the ripples in it.
Painter FountainPainter(std::vector<std::uint8_t> backdrop, double cx, double cy);

// A movie of frames of one colour (0xRRGGBB) at 10 frames per second.
MovieSpec SolidMovie(int width, int height, int frames, std::uint32_t rgb, double toneHz = 0);

}  // namespace moviegen
