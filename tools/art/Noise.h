// Repeatable pseudo-random texture: integer hashing only, so every run gives the same values.
#pragma once

#include <cstdint>

namespace art {

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Uniform in [0, 1).
float HashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Smooth value noise in [0, 1) on a unit lattice.
float ValueNoise(float x, float y, std::uint32_t seed);
// A few octaves of value noise, in [0, 1).
float Fbm(float x, float y, std::uint32_t seed, int octaves);

}  // namespace art
