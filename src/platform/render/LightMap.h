// A light's shape as one byte of brightness a pixel, and its addition, tinted, straight into a
// software renderer's target: a table of the tint's 256 levels and saturating adds four pixels
// at a time, a tenth of what SDL's modulated additive blit costs for the same pixels.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace pelluvia {

struct LightMap {
  int width = 0, height = 0;
  std::vector<uint8_t> level;  // rows from the top
};

// Whether `target` takes AddLightMap: 32-bit pixels with red, green and blue in the low three bytes.
bool TakesLightMaps(const SDL_Surface* target);

// Adds `src` (map pixels) of `map`, stretched onto `dst` (target pixels) and sampled at the nearest
// map pixel, to the target inside `clip`: each channel gains level x tint x tint's alpha, at most 255.
void AddLightMap(SDL_Surface* target, const LightMap& map, const SDL_FRect& src, const SDL_FRect& dst, SDL_Color tint,
                 const SDL_Rect& clip);

}  // namespace pelluvia
