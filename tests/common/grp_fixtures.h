#pragma once
// Pictures for GRP tests, made with the tool library, and what the decoder must make of
// them. Header-only: only suites that link the grp tool library include it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/grp_image.h"
#include "tools/grp/grp_encoder.h"

namespace testing_support {

// A picture with flat runs, gradients and noise; alpha holds 0, 255 and values between.
inline grptool::Picture GeneratedPicture(std::uint32_t width, std::uint32_t height, std::uint32_t seed = 1) {
    grptool::Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    std::uint32_t state = seed;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t a, r, g, b;
            switch ((x / 5 + y / 3) % 4) {
            case 0: a = 255, r = 200, g = 30, b = 30; break;        // flat run
            case 1: a = 0, r = x * 7, g = y * 11, b = 60; break;     // transparent, colour left over
            case 2: a = (x * 29 + y) & 0xFF, r = x * 3, g = 128, b = y * 5; break;
            default: a = next() & 0xFF, r = next() & 0xFF, g = next() & 0xFF, b = next() & 0xFF; break;  // noise
            }
            p.At(x, y) = (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
        }
    }
    return p;
}

inline std::vector<std::uint8_t> EncodeOrDie(const grptool::Picture& picture, const grptool::EncodeOptions& options) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!grptool::EncodeGrp(picture, options, &bytes, &error)) bytes.clear();
    return bytes;
}

// What a texture of textureWidth x textureHeight holds after the loader's clear and the
// decode of picture encoded with options.
inline std::vector<std::uint32_t> ExpectedTexture(const grptool::Picture& picture, const grptool::EncodeOptions& o,
                                                  std::uint32_t textureWidth, std::uint32_t textureHeight) {
    const std::uint32_t clear = o.bitsPerPixel == 32 ? 0u : 0xFFFFFFFFu;
    const bool alpha = o.alpha < 0 ? o.bitsPerPixel == 32 : o.alpha != 0;
    std::uint32_t left = 0, right = picture.width, top = 0, bottom = picture.height;
    if (o.hasRect) left = o.left, right = o.right, top = o.top, bottom = o.bottom;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(textureWidth) * textureHeight, clear);
    // Rows of the rectangle counted from the top of the picture.
    for (std::uint32_t y = picture.height - bottom; y < picture.height - top; ++y) {
        for (std::uint32_t x = left; x < right; ++x) {
            const std::uint32_t p = picture.At(x, y);
            std::uint32_t v;
            if (o.type == GRP_TYPE_RLE_CHANNEL || o.type == GRP_TYPE_HUFFMAN_RLE_CHANNEL)
                v = alpha ? p : (p & 0x00FFFFFFu) | (clear & 0xFF000000u);
            else if (o.type == GRP_TYPE_RLE && alpha)
                v = (p >> 24) == 0 ? clear : p;
            else
                v = alpha ? p : p | 0xFF000000u;
            out[static_cast<std::size_t>(y) * textureWidth + x] = v;
        }
    }
    return out;
}

// Decodes into a texture cleared as the loader clears it; empty when Decode returns 0.
inline std::vector<std::uint32_t> DecodeToTexture(const std::vector<std::uint8_t>& bytes, std::uint32_t textureWidth,
                                                  std::uint32_t textureHeight, int* result = nullptr) {
    GrpHeader h;
    const std::uint32_t clear = GrpImage::ReadHeader(bytes, &h) ? GrpImage::ClearValue(h) : 0u;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(textureWidth) * textureHeight, clear);
    const int r = GrpImage::Decode(bytes, pixels.data(), textureWidth, textureHeight);
    if (result) *result = r;
    return pixels;
}

}  // namespace testing_support
