#include "platform/render/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelluvia {

namespace {
constexpr int kCornerSteps = 8;

Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The outline of a rounded rectangle, clockwise from the top-left corner's top end.
std::vector<SDL_FPoint> Outline(const PixelRect& rc, float radius) {
  radius = std::clamp(radius, 0.0f, std::min(rc.w, rc.h) / 2);
  const SDL_FPoint centres[4] = {{rc.x + rc.w - radius, rc.y + radius},
                                 {rc.x + rc.w - radius, rc.y + rc.h - radius},
                                 {rc.x + radius, rc.y + rc.h - radius},
                                 {rc.x + radius, rc.y + radius}};
  std::vector<SDL_FPoint> pts;
  const float pi = 3.14159265f;
  for (int c = 0; c < 4; ++c) {
    float start = -pi / 2 + c * pi / 2;
    for (int i = 0; i <= kCornerSteps; ++i) {
      float a = start + (pi / 2) * i / kCornerSteps;
      pts.push_back({centres[c].x + radius * std::cos(a), centres[c].y + radius * std::sin(a)});
    }
  }
  return pts;
}

SDL_Vertex Vertex(SDL_FPoint p, SDL_Color c) { return SDL_Vertex{p, c, {0, 0}}; }
}  // namespace

SDL_Color ToSdl(Color c, float alphaScale) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alphaScale)}; }

void FillRect(SDL_Renderer* r, const PixelRect& rect, SDL_Color color) {
  // Opaque fills skip blending: the software renderer blends every pixel otherwise.
  SDL_SetRenderDrawBlendMode(r, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, color.r, color.g, color.b, color.a);
  SDL_FRect f{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRectF(r, &f);
}

void FillRoundedRect(SDL_Renderer* r, const PixelRect& rect, float radius, SDL_Color color) {
  if (color.a == 0 || rect.w <= 0 || rect.h <= 0) return;
  if (radius < 0.5f) return FillRect(r, rect, color);
  auto pts = Outline(rect, radius);
  std::vector<SDL_Vertex> v;
  v.reserve(pts.size() * 3);
  SDL_FPoint centre{rect.x + rect.w / 2, rect.y + rect.h / 2};
  for (size_t i = 0; i < pts.size(); ++i) {
    v.push_back(Vertex(centre, color));
    v.push_back(Vertex(pts[i], color));
    v.push_back(Vertex(pts[(i + 1) % pts.size()], color));
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void StrokeRoundedRect(SDL_Renderer* r, const PixelRect& rect, float radius, float thickness, SDL_Color color) {
  if (color.a == 0 || thickness <= 0) return;
  PixelRect inner{rect.x + thickness, rect.y + thickness, rect.w - 2 * thickness, rect.h - 2 * thickness};
  auto outer = Outline(rect, radius);
  auto in = Outline(inner, std::max(radius - thickness, 0.0f));
  std::vector<SDL_Vertex> v;
  v.reserve(outer.size() * 6);
  for (size_t i = 0; i < outer.size(); ++i) {
    size_t j = (i + 1) % outer.size();
    v.push_back(Vertex(outer[i], color));
    v.push_back(Vertex(outer[j], color));
    v.push_back(Vertex(in[i], color));
    v.push_back(Vertex(in[i], color));
    v.push_back(Vertex(outer[j], color));
    v.push_back(Vertex(in[j], color));
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

}  // namespace pelluvia
