#pragma once
// The PNG side of the `grp` tool, through libpng: any PNG in, 8-bit RGBA out.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/grp/grp_encoder.h"

namespace grptool {

bool DecodePng(std::span<const std::uint8_t> bytes, Picture* out, std::string* error);
bool EncodePng(const Picture& picture, std::vector<std::uint8_t>* out, std::string* error);

bool ReadPng(const std::string& path, Picture* out, std::string* error);
bool WritePng(const std::string& path, const Picture& picture, std::string* error);

}  // namespace grptool
