#pragma once
// JPEG files of pictures, through libjpeg, for fixtures: the loose-picture loader reads
// JPEG but nothing in the project writes one.
#include <cstdint>
#include <vector>

#include "tools/grp/grp_encoder.h"

namespace grptool {

// Baseline RGB at the quality (1-100) without chroma subsampling, so that blocks of one
// colour keep it; alpha is dropped.
std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality);

}  // namespace grptool
