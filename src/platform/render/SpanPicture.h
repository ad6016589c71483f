// A picture kept in memory with, for each row, the part that is not clear, and its blend straight
// into a software renderer's surface: only those parts are read and written, where SDL's blit of
// the picture's texture goes over every pixel of its box (a turned creature's box is clear in its
// corners and between its tentacles). The blend is SDL's own for a picture with alpha onto a
// 32-bit surface, the same integers, four pixels at a time.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace pelluvia {

struct SpanPicture {
  struct Row {
    int from = 0, to = 0;  // every pixel of the row outside [from, to) is clear
  };
  int width = 0, height = 0;
  std::vector<Uint32> pixels;  // ARGB8888, straight alpha, rows of `width`
  std::vector<Row> rows;
};

// `n` pixels of `src` (ARGB8888, straight alpha) blended over `dst` (32-bit, red, green and blue in
// its low three bytes) as SDL's blit blends them.
void BlendPixels(const Uint32* src, Uint32* dst, int n);

// Blends `picture` with its top left at (x, y) onto `target` inside `clip`, as SDL_BlitSurface
// blends an ARGB8888 surface (SDL_BLENDMODE_BLEND, no modulation) onto it. `target`: one that
// takes light maps (TakesLightMaps), else nothing is drawn.
void BlendSpans(SDL_Surface* target, const SpanPicture& picture, int x, int y, const SDL_Rect& clip);

}  // namespace pelluvia
