#include "platform/render/LightMap.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelluvia {

bool TakesLightMaps(const SDL_Surface* target) {
  if (!target || !target->format || target->format->BytesPerPixel != 4) return false;
  const SDL_PixelFormat& f = *target->format;
  return f.Rmask == 0x00FF0000 && f.Gmask == 0x0000FF00 && f.Bmask == 0x000000FF;
}

void AddLightMap(SDL_Surface* target, const LightMap& map, const SDL_FRect& src, const SDL_FRect& dst, SDL_Color tint,
                 const SDL_Rect& clip) {
  if (!TakesLightMaps(target) || map.width <= 0 || map.height <= 0 || dst.w <= 0 || dst.h <= 0 || tint.a == 0) return;
  SDL_Rect area{};
  const SDL_Rect whole{0, 0, target->w, target->h};
  if (!SDL_IntersectRect(&clip, &whole, &area)) return;
  const int x0 = std::max(area.x, static_cast<int>(std::ceil(dst.x - 0.5f)));
  const int x1 = std::min(area.x + area.w, static_cast<int>(std::ceil(dst.x + dst.w - 0.5f)));
  const int y0 = std::max(area.y, static_cast<int>(std::ceil(dst.y - 0.5f)));
  const int y1 = std::min(area.y + area.h, static_cast<int>(std::ceil(dst.y + dst.h - 0.5f)));
  if (x1 <= x0 || y1 <= y0) return;

  // The tint's value at each level, premultiplied by its alpha, as a pixel to add.
  uint32_t add[256];
  const uint32_t a = tint.a;
  for (uint32_t v = 0; v < 256; ++v) {
    auto ch = [&](uint32_t c) { return (v * c * a + 32512) / 65025; };
    add[v] = ch(tint.r) << 16 | ch(tint.g) << 8 | ch(tint.b);
  }
  // The map column and row under each target pixel's centre.
  const float kx = src.w / dst.w, ky = src.h / dst.h;
  auto mapX = [&](int x) {
    return std::clamp(static_cast<int>(std::floor(src.x + (static_cast<float>(x) + 0.5f - dst.x) * kx)), 0, map.width - 1);
  };
  thread_local std::vector<int> columns;
  columns.resize(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) columns[static_cast<size_t>(x - x0)] = mapX(x);
  const int n = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    const int my = std::clamp(static_cast<int>(std::floor(src.y + (static_cast<float>(y) + 0.5f - dst.y) * ky)), 0,
                              map.height - 1);
    const uint8_t* row = map.level.data() + static_cast<size_t>(my) * static_cast<size_t>(map.width);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(y) * target->pitch) + x0;
    const int* col = columns.data();
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
      const __m128i lit = _mm_set_epi32(static_cast<int>(add[row[col[i + 3]]]), static_cast<int>(add[row[col[i + 2]]]),
                                        static_cast<int>(add[row[col[i + 1]]]), static_cast<int>(add[row[col[i]]]));
      __m128i* p = reinterpret_cast<__m128i*>(out + i);
      _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), lit));
    }
#endif
    for (; i < n; ++i) {
      const uint32_t lit = add[row[col[i]]], was = out[i];
      uint32_t sum = was & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = ((was >> shift) & 0xFF) + ((lit >> shift) & 0xFF);
        sum |= std::min<uint32_t>(c, 255) << shift;
      }
      out[i] = sum;
    }
  }
}

}  // namespace pelluvia
