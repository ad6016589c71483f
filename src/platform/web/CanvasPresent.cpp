#include "platform/web/CanvasPresent.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

namespace {

// 1 when the next put must be whole: the ImageData was made anew (a new surface, or the
// memory grew under the old one) or the canvas was replaced or resized (which clears it); -1
// when the canvas has no 2D context (it is WebGL's).
EM_JS(int, PelluviaCanvasNeedsWhole, (const uint8_t* pixels, int w, int h), {
  const canvas = Module['canvas'];
  const p = Module.canvasPresent || (Module.canvasPresent = {});
  let whole = 0;
  if (p.canvas !== canvas) {
    p.canvas = canvas;
    p.ctx = canvas ? canvas.getContext('2d') : null;
    p.image = null;
  }
  if (!p.ctx) return -1;
  if (!p.image || p.pixels !== pixels || p.image.width !== w || p.image.height !== h || p.image.data.buffer !== HEAPU8.buffer) {
    p.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h);
    p.pixels = pixels;
    whole = 1;
  }
  // SDL gives the canvas a pixel for each of the screen's, but the software renderer's surface
  // has one for each CSS pixel: put on that canvas it would fill only its top-left corner. The
  // canvas takes the surface's size; the page's style still stretches it over the page.
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  if (p.width !== canvas.width || p.height !== canvas.height) {
    p.width = canvas.width;
    p.height = canvas.height;
    whole = 1;
  }
  return whole;
});

// Puts `count` rectangles (x, y, w, h each) of the kept ImageData on the canvas; 0: all of it.
// Counted for the browser test.
EM_JS(void, PelluviaCanvasPut, (const int* rects, int count), {
  const p = Module.canvasPresent;
  if (!count) {
    p.ctx.putImageData(p.image, 0, 0);
    p.wholePuts = (p.wholePuts || 0) + 1;
    return;
  }
  p.piecePuts = (p.piecePuts || 0) + 1;
  for (let i = 0, r = rects >> 2; i < count; i++, r += 4)
    p.ctx.putImageData(p.image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
});

// The canvas takes bytes R, G, B, A; the surface's fourth byte is padding the renderer leaves
// as it likes (it never reads it back into a colour), so it is set opaque where the canvas reads.
void MakeOpaque(SDL_Surface* s, const SDL_Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch) + r.x;
    for (int x = 0; x < r.w; ++x) row[x] |= 0xff000000u;
  }
}

}  // namespace

namespace pelluvia {

bool PresentOnCanvas(SDL_Window* window, const FrameDamage* damage) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  // R, G, B and padding in memory, rows packed: the canvas's own layout.
  if (!s || s->format->format != SDL_PIXELFORMAT_XBGR8888 || s->pitch != s->w * 4) return false;
  const int needsWhole = PelluviaCanvasNeedsWhole(static_cast<const uint8_t*>(s->pixels), s->w, s->h);
  if (needsWhole < 0) return false;
  const SDL_Rect all{0, 0, s->w, s->h};
  if (!damage || damage->whole || needsWhole) {
    MakeOpaque(s, all);
    PelluviaCanvasPut(nullptr, 0);
    return true;
  }
  std::vector<int> rects;
  rects.reserve(4 * damage->rects.size());
  for (const SDL_Rect& d : damage->rects) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&d, &all, &r)) continue;
    MakeOpaque(s, r);
    rects.insert(rects.end(), {r.x, r.y, r.w, r.h});
  }
  if (!rects.empty()) PelluviaCanvasPut(rects.data(), static_cast<int>(rects.size() / 4));
  return true;
}

}  // namespace pelluvia
