/*
 * Blends a picture into a surface's memory, visiting just the columns each row marks as not clear.
 * BlendSpans cuts each row's span to the clip, the target and the picture, then hands it to
 * BlendPixels. That takes four pixels at a time where SSE2 is there and finishes with BlendOne, so
 * both paths must give the same integers.
 */
#include "platform/render/SpanPicture.h"

#include <algorithm>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "platform/render/LightMap.h"

namespace pelluvia {

namespace {
// SDL's blend of one pixel: clear leaves it, opaque replaces it (alpha byte and all), otherwise
// each channel (s * a >> 8) + (d * (255 - a) >> 8), the alpha byte's source side taken as 255.
inline Uint32 BlendOne(Uint32 s, Uint32 d) {
  const Uint32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  Uint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const Uint32 weight = shift == 24 ? 255 : a;
    // Alpha 128, channel 200 over 100: (200 * 128 >> 8) + (100 * 127 >> 8) = 100 + 49 = 149. The
    // two parts never add up to more than 254, so nothing carries into the next channel.
    out |= (((s >> shift & 0xFF) * weight >> 8) + ((d >> shift & 0xFF) * (255 - a) >> 8)) << shift;
  }
  return out;
}

}  // namespace

void BlendPixels(const Uint32* src, Uint32* dst, int n) {
  int i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(0xFF);
  // The alpha lane (the fourth of each pixel's four) multiplies the source by 255.
  const __m128i alphaLane = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
  // Each pixel's alpha in its four lanes.
  auto spread = [](__m128i p16) {
    // 0xFF picks lane 3, the alpha, for all four lanes of each half.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, 0xFF), 0xFF);
  };
  auto blend2 = [&](__m128i s16, __m128i d16) {
    const __m128i a = spread(s16);
    // A product is at most 255 * 255 = 65025, which fits 16 unsigned bits, so the low half of the
    // multiply is exact and the shift must be the logical one.
    const __m128i up = _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(a, alphaLane)), 8);
    // For a byte, a ^ 0xFF is 255 - a.
    const __m128i down = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(a, ff)), 8);
    return _mm_add_epi16(up, down);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    const __m128i opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(0xFF));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i out = s;
    if (_mm_movemask_epi8(opaque) != 0xFFFF) {
      const __m128i mixed = _mm_packus_epi16(blend2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             blend2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
      // The formula alone would darken these pixels: at alpha 255 a channel of 255 comes out as
      // 254, and at alpha 0 the target's 255 does too. Opaque pixels are therefore taken from the
      // source and clear ones from the target, as BlendOne does.
      out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, mixed));
      out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  // The last n % 4 pixels, or all of them without SSE2.
  for (; i < n; ++i) dst[i] = BlendOne(src[i], dst[i]);
}

void BlendSpans(SDL_Surface* target, const SpanPicture& picture, int x, int y, const SDL_Rect& clip) {
  if (!TakesLightMaps(target) || picture.width <= 0 || picture.height <= 0) return;
  SDL_Rect area{};
  const SDL_Rect whole{0, 0, target->w, target->h};
  if (!SDL_IntersectRect(&clip, &whole, &area)) return;
  const int y0 = std::max(area.y, y), y1 = std::min(area.y + area.h, y + picture.height);
  // With x = 10 and a clip over 15 to 40, these are columns 5 to 30.
  const int left = area.x - x, right = area.x + area.w - x;  // the clip in the picture's columns
  for (int ty = y0; ty < y1; ++ty) {
    const int py = ty - y;
    const SpanPicture::Row& row = picture.rows[static_cast<size_t>(py)];
    // The bounds 0 and width keep a row's span inside its own pixels.
    const int from = std::max({row.from, left, 0}), to = std::min({row.to, right, picture.width});
    if (from >= to) continue;
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + static_cast<ptrdiff_t>(ty) * target->pitch);
    // x + from is at least area.x, so writing starts inside the target even when x is negative.
    BlendPixels(picture.pixels.data() + static_cast<ptrdiff_t>(py) * picture.width + from, out + x + from, to - from);
  }
}

}  // namespace pelluvia
