#include "platform/render/LightShapes.h"

#include <algorithm>
#include <cmath>

namespace pelluvia::light_shapes {

namespace {
float Smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// One axis of ClipCopy: the kept part of [d0, d0 + dw) inside [c0, c1), and its source.
bool ClipAxis(float s0, float sw, float d0, float dw, int c0, int c1, int& so, int& swo, int& dout, int& dwo) {
  if (dw <= 0 || sw <= 0) return false;
  const float lo = std::max(d0, static_cast<float>(c0)), hi = std::min(d0 + dw, static_cast<float>(c1));
  const int a = static_cast<int>(std::lround(lo)), b = static_cast<int>(std::lround(hi));
  if (b <= a) return false;
  const float k = sw / dw;
  const float from = std::clamp(s0 + (static_cast<float>(a) - d0) * k, s0, s0 + sw);
  const float to = std::clamp(s0 + (static_cast<float>(b) - d0) * k, s0, s0 + sw);
  so = static_cast<int>(std::floor(from));
  swo = std::max(1, static_cast<int>(std::lround(to - static_cast<float>(so))));
  dout = a;
  dwo = b - a;
  return true;
}
}  // namespace

float Beam(float across, float along) {
  const float u = std::fabs(across);
  if (u >= kBeamReach || along <= 0 || along >= 1) return 0;
  const float core = std::exp(-2.4f * u * u) * Smoothstep(kBeamReach, kBeamReach * 0.75f, u);
  // Rays fan out from the apex: the same angle is the same share of the half-width at every distance.
  const float rays = 0.8f + 0.2f * (0.5f + 0.5f * std::sin(across * 9.0f + 1.7f * std::sin(across * 3.1f)));
  const float spread = std::pow(std::min(1.0f, 0.3f / along), 0.6f);
  const float end = 1 - Smoothstep(0.45f, 1.0f, along);
  return core * rays * spread * end;
}

float Pool(float r) {
  if (r >= kPoolReach) return 0;
  // Brightest in the middle, falling off gently to a soft rim: light on water, not a disc.
  const float inside = std::min(r, 1.0f);
  return Smoothstep(kPoolReach, 0.3f, r) * (0.75f + 0.25f * (1 - inside * inside));
}

float Glow(float r) {
  if (r >= 1) return 0;
  return (std::exp(-r * r * 5.0f) * 0.65f + std::exp(-r * r * 1.6f) * 0.35f) * Smoothstep(1.0f, 0.75f, r);
}

bool ClipCopy(const SDL_FRect& src, const SDL_FRect& dst, const SDL_Rect& clip, SDL_Rect& srcOut, SDL_Rect& dstOut) {
  return ClipAxis(src.x, src.w, dst.x, dst.w, clip.x, clip.x + clip.w, srcOut.x, srcOut.w, dstOut.x, dstOut.w) &&
         ClipAxis(src.y, src.h, dst.y, dst.h, clip.y, clip.y + clip.h, srcOut.y, srcOut.h, dstOut.y, dstOut.h);
}

}  // namespace pelluvia::light_shapes
