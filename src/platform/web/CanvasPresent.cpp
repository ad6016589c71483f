#include "platform/web/CanvasPresent.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// 1 when the next put must be whole: the ImageData was made anew (a new buffer, or the
// memory grew under the old one) or the canvas was replaced, resized or cleared; -1 when the
// canvas has no 2D context (it is WebGL's).
EM_JS(int, PelluviaCanvasNeedsWhole, (const uint8_t* pixels, int w, int h), {
  const canvas = Module['canvas'];
  const p = Module.canvasPresent || (Module.canvasPresent = {});
  let whole = 0;
  if (p.canvas !== canvas) {
    p.canvas = canvas;
    p.ctx = canvas ? canvas.getContext('2d') : null;
    p.image = null;
    // SDL sets the canvas's size again at every resize of the page, the same size too, which
    // clears it.
    if (!p.watching) addEventListener('resize', () => { p.cleared = true; });
    p.watching = true;
  }
  if (!p.ctx) return -1;
  if (p.cleared) {
    p.cleared = false;
    whole = 1;
  }
  if (!p.image || p.pixels !== pixels || p.image.width !== w || p.image.height !== h || p.image.data.buffer !== HEAPU8.buffer) {
    p.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h);
    p.pixels = pixels;
    whole = 1;
  }
  // The canvas takes the picture's size (SDL sizes it by the screen's own ratio, which the
  // picture may be capped below); the page's style lays it over the page.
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

// What the canvas reads, the surface's size.
std::vector<uint32_t> g_canvasPixels;

// The surface is the desktop's B, G, R, padding in memory; the canvas takes R, G, B, A.
void ToCanvas(const SDL_Surface* s, const SDL_Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch) + r.x;
    uint32_t* out = g_canvasPixels.data() + static_cast<size_t>(y) * s->w + r.x;
    for (int x = 0; x < r.w; ++x) {
      const uint32_t v = in[x];
      out[x] = 0xff000000u | (v & 0x0000ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
    }
  }
}

}  // namespace

namespace pelluvia {

bool PresentOnCanvas(SDL_Surface* s, const FrameDamage* damage) {
  if (!s || s->format->format != SDL_PIXELFORMAT_RGB888 || s->pitch < s->w * 4) return false;
  g_canvasPixels.resize(static_cast<size_t>(s->w) * s->h);
  const int needsWhole =
      PelluviaCanvasNeedsWhole(reinterpret_cast<const uint8_t*>(g_canvasPixels.data()), s->w, s->h);
  if (needsWhole < 0) return false;
  const SDL_Rect all{0, 0, s->w, s->h};
  if (!damage || damage->whole || needsWhole) {
    ToCanvas(s, all);
    PelluviaCanvasPut(nullptr, 0);
    return true;
  }
  std::vector<int> rects;
  rects.reserve(4 * damage->rects.size());
  for (const SDL_Rect& d : damage->rects) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&d, &all, &r)) continue;
    ToCanvas(s, r);
    rects.insert(rects.end(), {r.x, r.y, r.w, r.h});
  }
  if (!rects.empty()) PelluviaCanvasPut(rects.data(), static_cast<int>(rects.size() / 4));
  return true;
}

double CanvasScale(int cssWidth, int cssHeight) {
  constexpr double kMostPixels = 2560.0 * 1600.0;
  double k = std::min(emscripten_get_device_pixel_ratio(), 2.0);
  const double area = static_cast<double>(std::max(cssWidth, 1)) * std::max(cssHeight, 1);
  if (area * k * k > kMostPixels) k = std::sqrt(kMostPixels / area);
  return std::max(k, 1.0);
}

}  // namespace pelluvia
