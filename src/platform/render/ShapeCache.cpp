#include "platform/render/ShapeCache.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Shapes.h"
#include "platform/render/SweepUnused.h"

namespace pelluvia {

namespace {
// Signed distance from (x, y) to the edge of a w x h rounded rectangle at the origin: negative inside.
float Distance(float x, float y, float w, float h, float radius) {
  const float qx = std::fabs(x - w / 2) - (w / 2 - radius);
  const float qy = std::fabs(y - h / 2) - (h / 2 - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  const float outside = std::sqrt(ox * ox + oy * oy);  // std::hypot's care for overflow costs here
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// How much of the pixel a distance covers, smoothing the edge over one pixel.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }
}  // namespace

ShapeCache::~ShapeCache() {
  for (auto& [key, p] : pictures_)
    if (p.texture) SDL_DestroyTexture(p.texture);
}

void ShapeCache::Fill(const PixelRect& rect, float radius, SDL_Color color) { Draw(rect, radius, 0, color); }

void ShapeCache::Stroke(const PixelRect& rect, float radius, float thickness, SDL_Color color) {
  if (thickness > 0) Draw(rect, radius, thickness, color);
}

void ShapeCache::Draw(const PixelRect& rect, float radius, float thickness, SDL_Color color) {
  if (color.a == 0) return;
  // An opaque square fill needs no picture; a translucent one (a dim layer) is blended faster
  // from a picture than by the renderer's own fill.
  if (radius < 0.5f && thickness == 0 && color.a == 255) return FillRect(list_, rect, color);
  const int x = static_cast<int>(std::lround(rect.x)), y = static_cast<int>(std::lround(rect.y));
  const int w = static_cast<int>(std::lround(rect.x + rect.w)) - x, h = static_cast<int>(std::lround(rect.y + rect.h)) - y;
  if (w <= 0 || h <= 0) return;
  radius = std::clamp(radius, 0.0f, std::min(w, h) / 2.0f);
  const Shape shape{w, h, static_cast<int>(std::lround(radius * 4)), static_cast<int>(std::lround(thickness * 4))};
  const Uint32 rgba = Uint32{color.r} << 24 | Uint32{color.g} << 16 | Uint32{color.b} << 8 | color.a;
  Picture& p = pictures_[{shape, rgba}];
  p.used = true;
  if (!p.texture) p.texture = Make(shape, color);
  if (!p.texture) return;
  list_.Copy(p.texture, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)},
             {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
}

const ShapeCache::Mask& ShapeCache::MaskOf(const Shape& shape) {
  Mask& m = masks_[shape];
  m.used = true;
  if (!m.coverage.empty()) return m;
  // Named copies: the lambda below captures them, which emscripten's clang 14 does not allow of
  // a structured binding.
  const int w = std::get<0>(shape), h = std::get<1>(shape), quarterRadius = std::get<2>(shape),
            quarterThickness = std::get<3>(shape);
  const float radius = quarterRadius / 4.0f, thickness = quarterThickness / 4.0f;
  m.coverage.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const float d = Distance(px + 0.5f, py + 0.5f, static_cast<float>(w), static_cast<float>(h), radius);
      float a = Coverage(d);
      if (thickness > 0) a = std::max(a - Coverage(d + thickness), 0.0f);
      m.coverage[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)] =
          static_cast<Uint8>(std::lround(a * 255));
    }
  return m;
}

SDL_Texture* ShapeCache::Make(const Shape& shape, SDL_Color color) {
  // Named copies: the lambda below captures them, which emscripten's clang 14 does not allow of
  // a structured binding.
  const int w = std::get<0>(shape), h = std::get<1>(shape), quarterRadius = std::get<2>(shape),
            quarterThickness = std::get<3>(shape);
  const Uint32 rgb = Uint32{color.r} << 16 | Uint32{color.g} << 8 | color.b;
  const bool square = quarterRadius == 0 && quarterThickness == 0;  // covers every pixel: no mask
  const Mask* mask = square ? nullptr : &MaskOf(shape);
  return MakePicture(renderer_, w, h, SDL_BLENDMODE_BLEND, [&](int y, Uint32* row) {
    if (square) {
      std::fill(row, row + w, Uint32{color.a} << 24 | rgb);
      return;
    }
    const Uint8* coverage = mask->coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) row[x] = static_cast<Uint32>((coverage[x] * color.a + 127) / 255) << 24 | rgb;
  });
}

void ShapeCache::Sweep() {
  SweepUnused(pictures_, [](Picture& p) {
    if (p.texture) SDL_DestroyTexture(p.texture);
  });
  SweepUnused(masks_, [](Mask&) {});
}

}  // namespace pelluvia
