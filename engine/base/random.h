#pragma once
// The C library generator as the scripts know it: range 0..32767, one shared sequence.
#include <cstdint>

constexpr int kRandMax = 32767;

void SeedRandom(std::uint32_t seed);
int NextRandom();
