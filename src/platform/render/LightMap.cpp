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

namespace {
// The map column (or row, with the y parts) under the centre of target pixel `x`.
int MapAt(float srcStart, float srcSize, float dstStart, float dstSize, int x, int mapSize) {
  const float k = srcSize / dstSize;
  return std::clamp(static_cast<int>(std::floor(srcStart + (static_cast<float>(x) + 0.5f - dstStart) * k)), 0,
                    mapSize - 1);
}

// The tint's value at each level, premultiplied by its alpha, as a pixel to add.
void TintLevels(SDL_Color tint, uint32_t add[256]) {
  const uint32_t a = tint.a;
  for (uint32_t v = 0; v < 256; ++v) {
    auto ch = [&](uint32_t c) { return (v * c * a + 32512) / 65025; };
    add[v] = ch(tint.r) << 16 | ch(tint.g) << 8 | ch(tint.b);
  }
}

}  // namespace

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

  // The same tint comes again and again (a beam's bands, frame after frame): its table is kept.
  thread_local uint32_t add[256];
  thread_local uint64_t tinted = 1ull << 32;  // none yet
  const uint64_t key = Uint32{tint.r} << 24 | Uint32{tint.g} << 16 | Uint32{tint.b} << 8 | tint.a;
  if (key != tinted) {
    TintLevels(tint, add);
    tinted = key;
  }
  // The covered columns as runs on one map column each (two target pixels a map pixel at half
  // resolution): a map row's light is then one look-up a run.
  struct Run {
    int column, length;
  };
  thread_local std::vector<Run> runs;
  runs.clear();
  for (int x = x0; x < x1; ++x) {
    const int c = MapAt(src.x, src.w, dst.x, dst.w, x, map.width);
    if (!runs.empty() && runs.back().column == c) ++runs.back().length;
    else runs.push_back({c, 1});
  }
  int longest = 0;
  for (const Run& r : runs) longest = std::max(longest, r.length);
  const int n = x1 - x0;
  // One map row's light across the covered columns, worked out once for every target row on it
  // (two at half resolution), and only its part that is not dark added.
  thread_local std::vector<uint32_t> lit;
  lit.resize(static_cast<size_t>(n) + 4);  // room for the last run's spare copies
  int lastRow = -1, from = 0, to = 0;
  for (int y = y0; y < y1; ++y) {
    const int my = MapAt(src.y, src.h, dst.y, dst.h, y, map.height);
    if (my != lastRow) {
      lastRow = my;
      const uint8_t* row = map.level.data() + static_cast<size_t>(my) * static_cast<size_t>(map.width);
      uint32_t* at = lit.data();
#if defined(__SSE2__)
      if (longest <= 4) {
        // Four copies of each run's light stored at once, the next run's over the spare ones.
        for (const Run& r : runs) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_set1_epi32(static_cast<int>(add[row[r.column]])));
          at += r.length;
        }
      } else
#endif
      for (const Run& r : runs) {
        const uint32_t v = add[row[r.column]];
        for (int k = 0; k < r.length; ++k) at[k] = v;
        at += r.length;
      }
      from = 0, to = n;
      while (from < to && lit[static_cast<size_t>(from)] == 0) ++from;
      while (to > from && lit[static_cast<size_t>(to - 1)] == 0) --to;
    }
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(y) * target->pitch) + x0;
    const uint32_t* light = lit.data();
    int i = from;
#if defined(__SSE2__)
    for (; i + 4 <= to; i += 4) {
      __m128i* p = reinterpret_cast<__m128i*>(out + i);
      _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), _mm_loadu_si128(reinterpret_cast<const __m128i*>(light + i))));
    }
#endif
    for (; i < to; ++i) {
      const uint32_t more = light[i], was = out[i];
      uint32_t sum = was & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = ((was >> shift) & 0xFF) + ((more >> shift) & 0xFF);
        sum |= std::min<uint32_t>(c, 255) << shift;
      }
      out[i] = sum;
    }
  }
}

}  // namespace pelluvia
