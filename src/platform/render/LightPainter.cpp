#include "platform/render/LightPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/Light.h"
#include "platform/ParticleSystem.h"
#include "platform/render/LightShapes.h"
#include "platform/render/Shapes.h"

namespace pelluvia {

namespace {
namespace shapes = light_shapes;
constexpr float kDegrees = 3.14159265f / 180.0f;
// A beam's picture is made for cones a factor of this apart; the cones between stretch one.
constexpr float kConeStep = 1.2f;
constexpr int kStripRows = 16;  // a beam is copied in bands, each only as wide as it is lit

float ConeOf(int step) { return std::pow(kConeStep, static_cast<float>(step)); }
}  // namespace

LightPainter::~LightPainter() {
  for (auto& [key, m] : cache_)
    if (m.texture) SDL_DestroyTexture(m.texture);
}

void LightPainter::Draw(const World& world, const ScreenLayout& layout, bool direct) {
  ++draws_;
  direct_ = direct;
  const int x0 = std::max(0, static_cast<int>(std::floor(layout.viewport.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(layout.viewport.y)));
  const int x1 = std::min(layout.outputWidth, static_cast<int>(std::ceil(layout.viewport.x + layout.viewport.w)));
  const int y1 = std::min(layout.outputHeight, static_cast<int>(std::ceil(layout.viewport.y + layout.viewport.h)));
  const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
  if (clip.w > 0 && clip.h > 0) {
    // Soft shapes hide half a resolution once a world unit spans enough pixels.
    const float q = layout.pixelsPerUnit() >= 48 ? 0.5f : 1.0f;
    for (const Light* light : world.FindObjectsOfType<Light>())
      if (light->enabled) DrawLight(*light, layout, clip, q);
    for (const ParticleSystem* system : world.FindObjectsOfType<ParticleSystem>())
      if (system->enabled) DrawSpecks(*system, layout, clip);
  }
  Sweep();
}

void LightPainter::DrawLight(const Light& light, const ScreenLayout& layout, const SDL_Rect& clip, float q) {
  if (light.type == LightType::Ambient) return;  // the renderer lights the pictures with it
  const float alpha = light.color.a * light.intensity;
  if (alpha <= 0 || light.color.r + light.color.g + light.color.b <= 0) return;  // black adds nothing
  const Vec3 at = light.transform().position();
  const Vec2 centre = layout.WorldToPixel(at.xy());
  const float ppu = layout.pixelsPerUnit();
  if (light.type == LightType::Point) return DrawRound(light, Kind::Glow, centre, light.range * ppu, clip, q);
  if (light.facing == SpotFacing::Down) return DrawBeam(light, layout, clip, q);
  // A pool as far from the water as the light is, out to its range.
  const float distance = std::fabs(at.z);
  if (distance > light.range) return;
  const float half = std::clamp(light.spotAngle, 0.1f, 170.0f) / 2 * kDegrees;
  DrawRound(light, Kind::Pool, centre, distance * std::tan(half) * ppu, clip, q);
}

void LightPainter::DrawRound(const Light& light, Kind kind, Vec2 centre, float radius, const SDL_Rect& clip, float q) {
  if (radius < 1) return;
  const float reach = kind == Kind::Pool ? shapes::kPoolReach : 1.0f;
  const int r = std::max(1, static_cast<int>(std::lround(radius * q)));
  const int side = 2 * static_cast<int>(std::ceil(static_cast<float>(r) * reach));
  Made* m = MapOf({kind, side, side, r, 0, 0});
  if (!m) return;
  const float drawn = static_cast<float>(side) / q;
  // On whole pixels, as beams are: a pool gliding with the creature changes only once it moved one.
  const float x = std::round(centre.x - drawn / 2), y = std::round(centre.y - drawn / 2);
  Add(*m, {0, 0, static_cast<float>(side), static_cast<float>(side)}, {x, y, drawn, drawn}, clip,
      ToSdl(light.color, light.intensity));
}

void LightPainter::DrawBeam(const Light& light, const ScreenLayout& layout, const SDL_Rect& clip, float q) {
  const float ppu = layout.pixelsPerUnit();
  // On whole pixels: a beam following the creature's glide (a few hundredths of a pixel a frame)
  // then stays the same picture until it has moved a pixel, a step no soft beam shows, instead of
  // a screen-high change every frame.
  const Vec2 exact = layout.WorldToPixel(light.transform().position().xy());
  const Vec2 apex{std::round(exact.x), std::round(exact.y)};
  const float length = light.range * ppu;
  const float cone = std::tan(std::clamp(light.spotAngle, 0.1f, 170.0f) / 2 * kDegrees);
  // Only the part that can be seen is pictured: from the apex or the top of the view, whichever
  // is lower, to the end of the beam or the bottom of the view.
  const float top = std::max(apex.y, static_cast<float>(clip.y));
  const float bottom = std::min(apex.y + length, static_cast<float>(clip.y + clip.h));
  if (bottom - top < 1 || length < 1) return;
  const int start = static_cast<int>(std::lround((top - apex.y) * q));
  const int rows = static_cast<int>(std::ceil((bottom - top) * q));
  const int lengthQ = std::max(1, static_cast<int>(std::lround(length * q)));
  const int step = static_cast<int>(std::lround(std::log(cone) / std::log(kConeStep)));
  const float made = ConeOf(step);
  const int halfWidth = static_cast<int>(std::ceil(static_cast<float>(start + rows) * made * shapes::kBeamReach)) + 1;
  const int width = 2 * halfWidth;
  Made* m = MapOf({Kind::Beam, width, rows, start, lengthQ, step});
  if (!m) return;
  const float stretch = cone / made;  // this cone against the one the picture was made for
  const SDL_Color tint = ToSdl(light.color, light.intensity);
  for (int band = 0; band < rows; band += kStripRows) {
    const int end = std::min(rows, band + kStripRows);
    const float reach = static_cast<float>(start + end) * made * shapes::kBeamReach + 1;
    const float from = std::max(0.0f, halfWidth - reach), to = std::min(static_cast<float>(width), halfWidth + reach);
    const SDL_FRect src{from, static_cast<float>(band), to - from, static_cast<float>(end - band)};
    const SDL_FRect dst{apex.x + (from - halfWidth) * stretch / q, apex.y + static_cast<float>(start + band) / q,
                        (to - from) * stretch / q, static_cast<float>(end - band) / q};
    Add(*m, src, dst, clip, tint);
  }
}

void LightPainter::DrawSpecks(const ParticleSystem& system, const ScreenLayout& layout, const SDL_Rect& clip) {
  if (system.specks().empty()) return;
  SDL_Texture* t = pictures_.Get(system.picture);
  if (!t) return;
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);  // smooth sampling of a blended copy costs a temporary picture
  const float ppu = layout.pixelsPerUnit();
  const SDL_FRect src{0, 0, static_cast<float>(w), static_cast<float>(h)};
  for (const auto& s : system.specks()) {
    const float size = system.SizeOf(s) * ppu;
    if (size < 1) continue;
    const Vec2 c = layout.WorldToPixel(s.position);
    Copy(t, src, {c.x - size / 2, c.y - size / 2, size, size}, clip, ToSdl(system.ColorOf(s)));
  }
}

void LightPainter::Copy(SDL_Texture* t, const SDL_FRect& src, const SDL_FRect& dst, const SDL_Rect& clip,
                        SDL_Color tint) {
  if (tint.a == 0) return;
  SDL_Rect s, d;
  if (!shapes::ClipCopy(src, dst, clip, s, d)) return;
  SDL_BlendMode blend = SDL_BLENDMODE_ADD;
  SDL_GetTextureBlendMode(t, &blend);
  list_.CopyPart(t, s, d, tint, blend);
}

LightPainter::Made* LightPainter::MapOf(const Key& key) {
  const auto [kind, w, h, a, b, c] = key;
  if (w <= 0 || h <= 0) return nullptr;
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    static uint64_t nextSerial = 1;
    it = cache_.emplace(key, Made{std::make_shared<const LightMap>(MakeMap(key)), nextSerial++}).first;
    ++madeCount_;
  }
  it->second.lastUsed = draws_;
  return &it->second;
}

void LightPainter::Add(Made& made, const SDL_FRect& src, const SDL_FRect& dst, const SDL_Rect& clip, SDL_Color tint) {
  if (tint.a == 0) return;
  if (direct_) return list_.AddLight(made.map, made.serial, src, dst, tint);
  if (!made.texture) {
    const LightMap& map = *made.map;
    made.texture = MakePicture(renderer_, map.width, map.height, SDL_BLENDMODE_ADD, [&](int y, Uint32* row) {
      const uint8_t* level = map.level.data() + static_cast<size_t>(y) * static_cast<size_t>(map.width);
      for (int x = 0; x < map.width; ++x) row[x] = Uint32{level[x]} << 24 | 0xFFFFFFu;
    });
    if (!made.texture) return;
    SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeNearest);
  }
  Copy(made.texture, src, dst, clip, tint);
}

LightMap LightPainter::MakeMap(const Key& key) {
  const auto [kind, w, h, a, b, c] = key;
  LightMap map;
  map.width = w;
  map.height = h;
  map.level.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
  const float cone = ConeOf(c);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = map.level.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    const float fy = static_cast<float>(y) + 0.5f;
    // A beam's row: its distance from the apex and its half-width there, in map pixels.
    const float along = static_cast<float>(a) + fy, half = along * cone;
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      float v = 0;
      if (kind == Kind::Beam) {
        v = shapes::Beam((fx - cx) / half, along / static_cast<float>(b));
      } else {
        const float r = std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy)) / static_cast<float>(a);
        v = kind == Kind::Pool ? shapes::Pool(r) : shapes::Glow(r);
      }
      row[x] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
  }
  return map;
}

void LightPainter::Sweep() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (draws_ - it->second.lastUsed >= kKeepDraws) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pelluvia
