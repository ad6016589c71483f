// An opaque picture enlarged to exactly twice its width and height, written straight into a
// surface: the same pixels Resample makes (bilinear, the tint multiplied in), worked out as they
// are drawn rather than kept. The tank in a window twice the canvas's size is drawn so: its
// enlargement held in tiles would cost a window's worth of memory (8 MB at 1080 x 1920).
#pragma once
#include <SDL.h>

namespace pelluvia {

// `source` (ARGB8888, every pixel opaque) at twice its size; the part `region` of the enlarged
// picture is written to `out` (32-bit, ARGB8888's layout) with its top left at (outX, outY), each
// colour multiplied by `tint` (RGB), alpha 255. False when the rectangles do not fit.
bool EnlargeTwice(const SDL_Surface& source, SDL_Color tint, const SDL_Rect& region, SDL_Surface& out, int outX,
                  int outY);

}  // namespace pelluvia
