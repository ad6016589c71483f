#include "platform/render/EnlargeTwice.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELLUVIA_AVX2 1
#endif

namespace pelluvia {

// At twice the size each new pixel lies a quarter of a pixel from its nearest source pixel:
// Resample's weights are then 3/4 and 1/4, across and then down, on colours times 255 (alpha
// 255), each step rounded down. Worked through for every pair of inputs, a channel comes out as
//   across: s = nearby + 3 * centre                  (0..1020, per source row)
//   down:   N = s_nearby + 3 * s_centre               (0..4080)
//           c = (N + 8 - (both s end in binary 11)) / 16
//   tint:   c * tint / 255
// in 16-bit integers, rounding down; x / 255 is (x + 1 + x / 256) / 256 for x below 65535.
namespace {
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }
inline uint32_t Down(uint32_t nearby, uint32_t centre, uint32_t tint) {
  const uint32_t n = nearby + 3 * centre, odd = ((nearby & centre & 3) + 1) >> 2;
  return Div255(((n + 8 - odd) >> 4) * tint);
}

// One source row's across sums for the enlarged columns [x0, x1): four 16-bit lanes a pixel
// (blue, green, red, alpha as ARGB8888 lies in memory). `padded` is the row with its edge pixels
// repeated one past each end, from source column first - 1.
void AcrossRow(const uint32_t* padded, int first, int x0, int x1, uint16_t* out) {
  int x = x0;
  auto one = [&](int at) {
    const int i = at >> 1;
    const uint32_t c = padded[i - first + 1];
    const uint32_t n = (at & 1) ? padded[i - first + 2] : padded[i - first];
    uint16_t* o = out + static_cast<size_t>(at - x0) * 4;
    for (int k = 0; k < 4; ++k) o[k] = static_cast<uint16_t>(((n >> (8 * k)) & 0xFF) + 3 * ((c >> (8 * k)) & 0xFF));
  };
  if (x & 1) one(x++);
#ifdef __SSE2__
  // Two pairs at a time from the source pixels i - 1 .. i + 2: the even ones are
  // (i - 1) + 3 i and i + 3 (i + 1), the odd ones 3 i + (i + 1) and 3 (i + 1) + (i + 2).
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= x1; x += 4) {
    const uint32_t* p = padded + ((x >> 1) - first);  // p[0] = i - 1
    const __m128i before = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i middle = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 1)), zero);
    const __m128i after = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2)), zero);
    const __m128i thrice = _mm_add_epi16(middle, _mm_slli_epi16(middle, 1));
    const __m128i even = _mm_add_epi16(before, thrice), odd = _mm_add_epi16(thrice, after);
    auto* o = reinterpret_cast<__m128i*>(out + static_cast<size_t>(x - x0) * 4);
    _mm_storeu_si128(o, _mm_unpacklo_epi64(even, odd));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi64(even, odd));
  }
#endif
  for (; x < x1; ++x) one(x);
}

#ifdef PELLUVIA_AVX2
// The same eight pixels at a time, where the processor has AVX2; what is left over is done as above.
__attribute__((target("avx2"))) inline __m256i FourPixels(const uint16_t* nearby, const uint16_t* centre, __m256i t,
                                                           bool tinted) {
  const __m256i three = _mm256_set1_epi16(3), one = _mm256_set1_epi16(1), eight = _mm256_set1_epi16(8);
  const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(nearby));
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre));
  const __m256i sum = _mm256_add_epi16(n, _mm256_add_epi16(c, _mm256_slli_epi16(c, 1)));
  const __m256i odd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_and_si256(_mm256_and_si256(n, c), three), one), 2);
  const __m256i v = _mm256_srli_epi16(_mm256_sub_epi16(_mm256_add_epi16(sum, eight), odd), 4);
  if (!tinted) return v;
  const __m256i m = _mm256_mullo_epi16(v, t);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(m, one), _mm256_srli_epi16(m, 8)), 8);
}

__attribute__((target("avx2"))) int DownRowAvx2(const uint16_t* nearby, const uint16_t* centre, int count,
                                                const uint16_t tint[4], bool tinted, uint32_t* out) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i t = _mm256_set1_epi64x(static_cast<long long>(static_cast<uint64_t>(tint[3]) << 48 |
                                                              static_cast<uint64_t>(tint[2]) << 32 |
                                                              static_cast<uint64_t>(tint[1]) << 16 | tint[0]));
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const size_t at = static_cast<size_t>(x) * 4;
    // packus works within each half: pixels 0 1 4 5 | 2 3 6 7, put back in order.
    const __m256i packed = _mm256_packus_epi16(FourPixels(nearby + at, centre + at, t, tinted),
                                               FourPixels(nearby + at + 16, centre + at + 16, t, tinted));
    const __m256i px = _mm256_or_si256(_mm256_permute4x64_epi64(packed, 0xD8), opaque);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), px);
  }
  return x;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// `tinted` only lets the vector paths skip the multiply; the plain one always applies the tint.
void DownRow(const uint16_t* nearby, const uint16_t* centre, int count, const uint16_t tint[4],
             [[maybe_unused]] bool tinted, uint32_t* out) {
  int x = 0;
#ifdef PELLUVIA_AVX2
  if (HasAvx2()) x = DownRowAvx2(nearby, centre, count, tint, tinted, out);
#endif
#ifdef __SSE2__
  const __m128i three = _mm_set1_epi16(3), one = _mm_set1_epi16(1), eight = _mm_set1_epi16(8);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i t = _mm_set_epi16(static_cast<short>(tint[3]), static_cast<short>(tint[2]), static_cast<short>(tint[1]),
                                  static_cast<short>(tint[0]), static_cast<short>(tint[3]), static_cast<short>(tint[2]),
                                  static_cast<short>(tint[1]), static_cast<short>(tint[0]));
  auto two_pixels = [&](int at) {
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearby + static_cast<size_t>(at) * 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + static_cast<size_t>(at) * 4));
    const __m128i sum = _mm_add_epi16(n, _mm_add_epi16(c, _mm_slli_epi16(c, 1)));
    const __m128i odd = _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(_mm_and_si128(n, c), three), one), 2);
    const __m128i v = _mm_srli_epi16(_mm_sub_epi16(_mm_add_epi16(sum, eight), odd), 4);
    if (!tinted) return v;
    const __m128i m = _mm_mullo_epi16(v, t);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, one), _mm_srli_epi16(m, 8)), 8);
  };
  for (; x + 4 <= count; x += 4) {
    const __m128i px = _mm_or_si128(_mm_packus_epi16(two_pixels(x), two_pixels(x + 2)), opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), px);
  }
#endif
  for (; x < count; ++x) {
    const uint16_t* n = nearby + static_cast<size_t>(x) * 4;
    const uint16_t* c = centre + static_cast<size_t>(x) * 4;
    out[x] = 0xFF000000u | Down(n[2], c[2], tint[2]) << 16 | Down(n[1], c[1], tint[1]) << 8 | Down(n[0], c[0], tint[0]);
  }
}
}  // namespace

bool EnlargeTwice(const SDL_Surface& source, SDL_Color tint, const SDL_Rect& region, SDL_Surface& out, int outX,
                  int outY) {
  const int width = source.w * 2, height = source.h * 2;
  if (source.w <= 0 || source.h <= 0 || source.format->format != SDL_PIXELFORMAT_ARGB8888 ||
      out.format->BytesPerPixel != 4 || region.x < 0 || region.y < 0 || region.w <= 0 || region.h <= 0 ||
      region.x + region.w > width || region.y + region.h > height || outX < 0 || outY < 0 || outX + region.w > out.w ||
      outY + region.h > out.h)
    return false;
  const int x0 = region.x, x1 = region.x + region.w;
  // The source columns these read, and one more each side (the edge repeated).
  const int first = std::max(0, (x0 >> 1) - 1), last = std::min(source.w - 1, ((x1 - 1) >> 1) + 1);
  std::vector<uint32_t> padded(static_cast<size_t>(last - first + 3));
  const uint16_t tints[4] = {tint.b, tint.g, tint.r, 255};
  const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
  // The across sums of the three source rows in use, by row.
  const size_t rowValues = static_cast<size_t>(region.w) * 4;
  std::vector<uint16_t> rows(rowValues * 3);
  int held[3] = {-1, -1, -1};
  auto acrossOf = [&](int sy) -> const uint16_t* {
    sy = std::clamp(sy, 0, source.h - 1);
    for (int k = 0; k < 3; ++k)
      if (held[k] == sy) return rows.data() + rowValues * static_cast<size_t>(k);
    const int k = sy % 3;  // rows are asked for in order: the slot taken is the oldest's
    held[k] = sy;
    const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(source.pixels) +
                                                       static_cast<ptrdiff_t>(sy) * source.pitch);
    std::copy(in + first, in + last + 1, padded.begin() + 1);
    padded.front() = in[std::max(0, first - 1)];
    padded.back() = in[std::min(source.w - 1, last + 1)];
    uint16_t* o = rows.data() + rowValues * static_cast<size_t>(k);
    AcrossRow(padded.data(), first, x0, x1, o);
    return o;
  };
  for (int y = region.y; y < region.y + region.h; ++y) {
    const int j = y >> 1;
    const int nearRow = (y & 1) ? j + 1 : j - 1;
    // Both asked for in ascending order so the three slots always hold what is needed.
    const uint16_t* a = acrossOf(std::min(nearRow, j));
    const uint16_t* b = acrossOf(std::max(nearRow, j));
    const uint16_t* centre = nearRow < j ? b : a;
    const uint16_t* nearby = nearRow < j ? a : b;
    auto* o = reinterpret_cast<uint32_t*>(static_cast<Uint8*>(out.pixels) +
                                          static_cast<ptrdiff_t>(outY + y - region.y) * out.pitch) + outX;
    DownRow(nearby, centre, region.w, tints, tinted, o);
  }
  return true;
}

}  // namespace pelluvia
