#pragma once
// Render tests compare a picture with a small reference kept beside the test (binary
// PPM). BELMORAN_REWRITE_REFERENCES=1 rewrites the references instead of comparing.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// bgr: width x height x 3 bytes, rows top-down. Each channel may differ by tolerance.
// Returns an empty string on a match, else what differs.
std::string CompareWithReference(const std::string& path, int width, int height,
                                 const std::vector<std::uint8_t>& bgr, int tolerance);

}  // namespace testing_support
