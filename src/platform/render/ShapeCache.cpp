#include "platform/render/ShapeCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelluvia {

namespace {
// Signed distance from (x, y) to the edge of a w x h rounded rectangle at the origin: negative inside.
float Distance(float x, float y, float w, float h, float radius) {
  const float qx = std::fabs(x - w / 2) - (w / 2 - radius);
  const float qy = std::fabs(y - h / 2) - (h / 2 - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// How much of the pixel a distance covers, smoothing the edge over one pixel.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }
}  // namespace

ShapeCache::~ShapeCache() {
  for (auto& [key, e] : shapes_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

void ShapeCache::Fill(const PixelRect& rect, float radius, SDL_Color color) { Draw(rect, radius, 0, color); }

void ShapeCache::Stroke(const PixelRect& rect, float radius, float thickness, SDL_Color color) {
  if (thickness > 0) Draw(rect, radius, thickness, color);
}

void ShapeCache::Draw(const PixelRect& rect, float radius, float thickness, SDL_Color color) {
  const int x = static_cast<int>(std::lround(rect.x)), y = static_cast<int>(std::lround(rect.y));
  const int w = static_cast<int>(std::lround(rect.x + rect.w)) - x, h = static_cast<int>(std::lround(rect.y + rect.h)) - y;
  if (color.a == 0 || w <= 0 || h <= 0) return;
  radius = std::clamp(radius, 0.0f, std::min(w, h) / 2.0f);
  const Key key{w, h, static_cast<int>(std::lround(radius * 4)), static_cast<int>(std::lround(thickness * 4))};
  Entry& e = shapes_[key];
  e.used = true;
  if (!e.texture) e.texture = Make(w, h, std::get<2>(key) / 4.0f, std::get<3>(key) / 4.0f);
  if (!e.texture) return;
  SDL_SetTextureColorMod(e.texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(e.texture, color.a);
  const SDL_Rect dst{x, y, w, h};
  SDL_RenderCopy(renderer_, e.texture, nullptr, &dst);
}

SDL_Texture* ShapeCache::Make(int w, int h, float radius, float thickness) {
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const float d = Distance(px + 0.5f, py + 0.5f, static_cast<float>(w), static_cast<float>(h), radius);
      float a = Coverage(d);
      if (thickness > 0) a = std::max(a - Coverage(d + thickness), 0.0f);
      const auto alpha = static_cast<Uint32>(std::lround(a * 255));
      pixels[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)] = alpha << 24 | 0xFFFFFF;
    }
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

void ShapeCache::Sweep() {
  for (auto it = shapes_.begin(); it != shapes_.end();) {
    if (!it->second.used) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = shapes_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace pelluvia
