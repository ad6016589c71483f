// A picture scaled to another size, or any part of it: each pixel of the scaled picture is
// worked out from where it lies in the whole, so a part made alone (a tile) has exactly the pixels
// that part has in the picture made whole. Enlarging is bilinear; shrinking averages the area each
// pixel covers, so a picture drawn far smaller than it is (the creature in a small window) stays
// smooth instead of sparkling. Colours are weighted by their alpha, so transparent margins never
// darken the edges.
#pragma once
#include <SDL.h>

namespace pelluvia {

// `source` (ARGB8888, straight alpha) scaled to width x height; the part `region` of it is written
// to `out` (ARGB8888 layout, region's size), each colour multiplied by `tint` (RGB), with straight
// alpha, or premultiplied when `premultiplied`. False when the sizes do not fit.
bool Resample(const SDL_Surface& source, int width, int height, const SDL_Rect& region, SDL_Color tint,
              bool premultiplied, SDL_Surface& out);

}  // namespace pelluvia
