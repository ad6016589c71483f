#include "platform/render/TurnedPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "platform/render/DrawList.h"

namespace pelluvia {

void Premultiply(SDL_Surface& s) {
  for (int y = 0; y < s.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch);
    for (int x = 0; x < s.w; ++x) {
      const Uint32 p = row[x], a = p >> 24;
      const Uint32 rb = ((p & 0xFF00FF) * a + 0x800080) >> 8 & 0xFF00FF, g = ((p & 0xFF00) * a + 0x8000) >> 8 & 0xFF00;
      row[x] = a << 24 | rb | g;
    }
  }
}

namespace {
// 255 / a in 16.16, for taking the alpha back out of a colour.
struct Reciprocals {
  Uint32 of[256];
  Reciprocals() {
    of[0] = 0;
    for (Uint32 a = 1; a < 256; ++a) of[a] = (255u << 16) / a;
  }
};
const Reciprocals kReciprocal;

// Bilinear between four premultiplied pixels, weights in 1/256: red and blue, alpha and green in pairs.
inline Uint32 Blend4(Uint32 p00, Uint32 p01, Uint32 p10, Uint32 p11, Uint32 fx, Uint32 fy) {
  const Uint32 gx = 256 - fx, gy = 256 - fy;
  const Uint32 trb = ((p00 & 0xFF00FF) * gx + (p01 & 0xFF00FF) * fx) >> 8 & 0xFF00FF;
  const Uint32 tag = (((p00 >> 8) & 0xFF00FF) * gx + ((p01 >> 8) & 0xFF00FF) * fx) >> 8 & 0xFF00FF;
  const Uint32 brb = ((p10 & 0xFF00FF) * gx + (p11 & 0xFF00FF) * fx) >> 8 & 0xFF00FF;
  const Uint32 bag = (((p10 >> 8) & 0xFF00FF) * gx + ((p11 >> 8) & 0xFF00FF) * fx) >> 8 & 0xFF00FF;
  const Uint32 rb = (trb * gy + brb * fy) >> 8 & 0xFF00FF;
  const Uint32 ag = (tag * gy + bag * fy) >> 8 & 0xFF00FF;
  return ag << 8 | rb;
}

// Premultiplied back to straight alpha, as SDL blends.
inline Uint32 Straight(Uint32 p) {
  const Uint32 a = p >> 24;
  if (a == 255 || a == 0) return a ? p : 0;
  const Uint32 k = kReciprocal.of[a];
  auto ch = [k](Uint32 c) { return std::min<Uint32>(255, (c * k + 0x8000) >> 16); };
  return a << 24 | ch((p >> 16) & 0xFF) << 16 | ch((p >> 8) & 0xFF) << 8 | ch(p & 0xFF);
}

// Two neighbouring pixels read as one (little-endian: the left one low), both opaque.
constexpr Uint64 kOpaquePair = 0xFF000000FF000000ull;

#if defined(__SSE2__) && defined(__x86_64__)
// The reciprocal split in 16-bit halves for the vector multiply, low half then high half, four
// lanes each (blue, green, red, alpha); the alpha lane multiplies by one, so alpha stays as it is.
struct alignas(16) ReciprocalLanes {
  Uint16 of[256][8];
  ReciprocalLanes() {
    for (Uint32 a = 0; a < 256; ++a) {
      const Uint32 k = kReciprocal.of[a];
      const auto lo = static_cast<Uint16>(k & 0xFFFF), hi = static_cast<Uint16>(k >> 16);
      for (int i = 0; i < 3; ++i) of[a][i] = lo, of[a][4 + i] = hi;
      of[a][3] = 0, of[a][7] = 1;
    }
  }
};
const ReciprocalLanes kReciprocalLanes;

// A weight f in 1/256 as the lanes that blend two pixels: 256 - f four times, then f four times.
struct alignas(16) WeightLanes {
  Uint16 of[256][8];
  WeightLanes() {
    for (Uint32 f = 0; f < 256; ++f)
      for (int i = 0; i < 4; ++i) of[f][i] = static_cast<Uint16>(256 - f), of[f][4 + i] = static_cast<Uint16>(f);
  }
};
const WeightLanes kWeightLanes;

// Blend4 then Straight, the same integers four channels at once: each product fits 16 bits,
// and the 16.16 reciprocal is applied as its two halves, with the same rounding. `top` and
// `bottom` are the two pixels of each row, as loaded.
inline Uint32 TurnedPixel(Uint64 top, Uint64 bottom, Uint32 fx, Uint32 fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(top)), zero);
  const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bottom)), zero);
  const __m128i wx = _mm_load_si128(reinterpret_cast<const __m128i*>(kWeightLanes.of[fx]));
  const __m128i wy = _mm_load_si128(reinterpret_cast<const __m128i*>(kWeightLanes.of[fy]));
  const __m128i tw = _mm_mullo_epi16(t, wx), bw = _mm_mullo_epi16(b, wx);
  // Across first (top row, bottom row), then down.
  __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(tw, bw), _mm_unpackhi_epi64(tw, bw)), 8);
  rows = _mm_mullo_epi16(rows, wy);
  __m128i c = _mm_srli_epi16(_mm_add_epi16(rows, _mm_srli_si128(rows, 8)), 8);
  // All four opaque: nothing to take out.
  if ((top & bottom & kOpaquePair) == kOpaquePair)
    return static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(c, zero)));
  const int a = _mm_extract_epi16(c, 3);
  // No channel above its alpha, as Straight's clamp gives.
  c = _mm_min_epi16(c, _mm_shufflelo_epi16(c, 0xFF));
  c = _mm_unpacklo_epi64(c, c);
  const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kReciprocalLanes.of[a]));
  const __m128i lo = _mm_mullo_epi16(c, k), hi = _mm_mulhi_epu16(c, k);
  // c * k + 0x8000 >> 16, from c * high + the high half of c * low + its carry.
  const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_srli_si128(lo, 8), hi), _mm_srli_epi16(lo, 15));
  return static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(s, zero)));
}

// Two neighbouring turned pixels at once, the same integers as TurnedPixel for each: the blend
// down and the alpha taken out share their registers, one pixel in each half.
inline void TurnedPair(Uint64 topA, Uint64 bottomA, Uint64 topB, Uint64 bottomB, Uint32 fxA, Uint32 fyA, Uint32 fxB,
                       Uint32 fyB, Uint32* out) {
  const __m128i zero = _mm_setzero_si128();
  auto lanes = [](const Uint16* of) { return _mm_load_si128(reinterpret_cast<const __m128i*>(of)); };
  auto across = [&](Uint64 top, Uint64 bottom, Uint32 fx) {
    const __m128i wx = lanes(kWeightLanes.of[fx]);
    const __m128i t = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(top)), zero), wx);
    const __m128i b = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bottom)), zero), wx);
    return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(t, b), _mm_unpackhi_epi64(t, b)), 8);
  };
  const __m128i rowsA = _mm_mullo_epi16(across(topA, bottomA, fxA), lanes(kWeightLanes.of[fyA]));
  const __m128i rowsB = _mm_mullo_epi16(across(topB, bottomB, fxB), lanes(kWeightLanes.of[fyB]));
  // The first pixel in the low half, the second in the high half.
  __m128i c = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(rowsA, rowsB), _mm_unpackhi_epi64(rowsA, rowsB)), 8);
  if ((topA & bottomA & topB & bottomB & kOpaquePair) != kOpaquePair) {
    const int a = _mm_extract_epi16(c, 3), b = _mm_extract_epi16(c, 7);
    c = _mm_min_epi16(c, _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF));
    const Uint16* ka = kReciprocalLanes.of[a];
    const Uint16* kb = kReciprocalLanes.of[b];
    auto half = [](const Uint16* of) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(of)); };
    const __m128i kLow = _mm_unpacklo_epi64(half(ka), half(kb)), kHigh = _mm_unpacklo_epi64(half(ka + 4), half(kb + 4));
    const __m128i lo = _mm_mullo_epi16(c, kLow);
    c = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c, kHigh), _mm_mulhi_epu16(c, kLow)), _mm_srli_epi16(lo, 15));
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(c, zero));
}
#else
inline Uint32 TurnedPixel(Uint64 top, Uint64 bottom, Uint32 fx, Uint32 fy) {
  const auto low = [](Uint64 pair) { return static_cast<Uint32>(pair); };
  const auto high = [](Uint64 pair) { return static_cast<Uint32>(pair >> 32); };
  const Uint32 p = Blend4(low(top), high(top), low(bottom), high(bottom), fx, fy);
  return (top & bottom & kOpaquePair) == kOpaquePair ? p : Straight(p);
}
inline void TurnedPair(Uint64 topA, Uint64 bottomA, Uint64 topB, Uint64 bottomB, Uint32 fxA, Uint32 fyA, Uint32 fxB,
                       Uint32 fyB, Uint32* out) {
  out[0] = TurnedPixel(topA, bottomA, fxA, fyA);
  out[1] = TurnedPixel(topB, bottomB, fxB, fyB);
}
#endif

// The first and one-past-last x of a row where start + x * step lies inside (low, high).
void Span(double start, double step, double low, double high, int width, int& from, int& to) {
  if (std::fabs(step) < 1e-9) {  // constant along the row
    if (start <= low || start >= high) from = to = 0;
    return;
  }
  double a = (low - start) / step, b = (high - start) / step;
  if (a > b) std::swap(a, b);
  from = std::max(from, static_cast<int>(std::clamp(std::floor(a), -1.0, width + 1.0)));
  to = std::min(to, static_cast<int>(std::clamp(std::ceil(b) + 1, -1.0, width + 1.0)));
  from = std::clamp(from, 0, width);
  to = std::clamp(to, from, width);
}
}  // namespace

void TurnPicture(const SDL_Surface& source, double pivotX, double pivotY, double angle, SDL_RendererFlip flip,
                 double centreX, double centreY, SDL_Surface& target, SpanPicture::Row* rows) {
  const int w = source.w, h = source.h;
  const double rad = angle * std::numbers::pi / 180;
  const double c = std::cos(rad), s = std::sin(rad);
  const double fx = (flip & SDL_FLIP_HORIZONTAL) ? -1 : 1, fy = (flip & SDL_FLIP_VERTICAL) ? -1 : 1;
  // Back from the turned picture into the source: the inverse of a clockwise turn, then the flip;
  // u and v step linearly along a row.
  const double du = fx * c, dv = -fy * s;
  const ptrdiff_t stride = source.pitch / 4;
  const auto* src = static_cast<const Uint32*>(source.pixels);
  auto texel = [&](int x, int y) -> Uint32 { return x < 0 || y < 0 || x >= w || y >= h ? 0 : src[y * stride + x]; };
  auto inside = [&](int32_t u, int32_t v) {
    return static_cast<unsigned>((u >> 16) - 1) < static_cast<unsigned>(w - 1) &&
           static_cast<unsigned>((v >> 16) - 1) < static_cast<unsigned>(h - 1);
  };
  auto weight = [](int32_t t) { return static_cast<Uint32>(t >> 8) & 0xFF; };
  // The two pixels of the sample's row and the two below it.
  auto load = [&](int32_t u, int32_t v, Uint64& top, Uint64& bottom) {
    const Uint32* at = src + ((v >> 16) - 1) * stride + ((u >> 16) - 1);
    std::memcpy(&top, at, 8);
    std::memcpy(&bottom, at + stride, 8);
  };
  // One sample anywhere: inside the picture, at its edge, or past it.
  auto one = [&](int32_t u, int32_t v) -> Uint32 {
    const Uint32 wx = weight(u), wy = weight(v);
    if (inside(u, v)) {
      Uint64 top, bottom;
      load(u, v, top, bottom);
      return (top | bottom) == 0 ? 0 : TurnedPixel(top, bottom, wx, wy);
    }
    if (u <= 0 || v <= 0) return 0;
    const int x0 = (u >> 16) - 1, y0 = (v >> 16) - 1;
    return Straight(Blend4(texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), wx, wy));
  };
  constexpr double kOne = 65536;
  const auto su = static_cast<int32_t>(std::lround(du * kOne)), sv = static_cast<int32_t>(std::lround(dv * kOne));
  // Where the sample is four output rows further down; a picture that stays in the nearest
  // caches (a young creature's) needs no asking, which costs more than it gains there.
  constexpr double kAhead = 4;
  const bool readAhead = static_cast<long long>(w) * h * 4 > 256 * 1024;
  // Every second pair asks for two source rows; along a steeper slant than one row in two pixels
  // that falls behind, so every pair asks.
  const int aheadSkip = std::fabs(dv) > 0.5 ? 0 : 2;
  const auto aheadU = static_cast<int32_t>(std::lround(kAhead * fx * s * kOne));
  const auto aheadV = static_cast<int32_t>(std::lround(kAhead * fy * c * kOne));
  for (int y = 0; y < target.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target.pixels) + static_cast<ptrdiff_t>(y) * target.pitch);
    const double dy = y + 0.5 - centreY, dx = 0.5 - centreX;
    // Offset by one so both stay positive where they matter: then truncation is the floor.
    const double u0 = fx * (dx * c + dy * s) + pivotX - 0.5 + 1, v0 = fy * (-dx * s + dy * c) + pivotY - 0.5 + 1;
    int from = 0, to = target.w;
    Span(u0, du, 0, w + 1, target.w, from, to);
    Span(v0, dv, 0, h + 1, target.w, from, to);
    std::fill(row, row + from, 0u);
    std::fill(row + to, row + target.w, 0u);
    auto u = static_cast<int32_t>(std::lround((u0 + from * du) * kOne));
    auto v = static_cast<int32_t>(std::lround((v0 + from * dv) * kOne));
    int x = from, first = to, last = from;  // the pixels not clear lie in [first, last)
    // Two at a time where both samples and their neighbours lie inside the picture.
    for (; x + 1 < to; x += 2, u += 2 * su, v += 2 * sv) {
      const int32_t u1 = u + su, v1 = v + sv;
      if (!inside(u, v) || !inside(u1, v1)) {
        row[x] = one(u, v), row[x + 1] = one(u1, v1);
        if (row[x] | row[x + 1]) first = std::min(first, x), last = x + 2;
        continue;
      }
      // The source is read along a slant: the processor does not see the rows coming, so the
      // lines a few output rows on are asked for now, once a cache line or so.
      if (readAhead && ((x - from) & aheadSkip) == 0 && inside(u + aheadU, v + aheadV)) {
        const Uint32* at = src + (((v + aheadV) >> 16) - 1) * stride + (((u + aheadU) >> 16) - 1);
        __builtin_prefetch(at);
        __builtin_prefetch(at + stride);
      }
      Uint64 topA, bottomA, topB, bottomB;
      load(u, v, topA, bottomA);
      load(u1, v1, topB, bottomB);
      // Much of a picture's square is clear (around the creature's tentacles): nothing to blend.
      if ((topA | bottomA | topB | bottomB) == 0) {
        row[x] = row[x + 1] = 0;
        continue;
      }
      TurnedPair(topA, bottomA, topB, bottomB, weight(u), weight(v), weight(u1), weight(v1), row + x);
      first = std::min(first, x), last = x + 2;
    }
    if (x < to && (row[x] = one(u, v)) != 0) first = std::min(first, x), last = x + 1;
    if (rows) rows[y] = first < last ? SpanPicture::Row{first, last} : SpanPicture::Row{};
  }
}

TurnedPictures::~TurnedPictures() {
  for (auto& [key, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Rect OpaquePart(const SDL_Surface& pixels) {
  int left = pixels.w, top = pixels.h, right = -1, bottom = -1;
  for (int y = 0; y < pixels.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels.pixels) +
                                                      static_cast<ptrdiff_t>(y) * pixels.pitch);
    for (int x = 0; x < pixels.w; ++x)
      if (row[x] >> 24) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
  return right < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

TurnedPictures::Turned TurnedPictures::Get(const SDL_Surface& source, const SDL_Rect& part, uint64_t serial,
                                           double angle, SDL_RendererFlip flip, float centreX, float centreY,
                                           bool inMemory) {
  if (part.w <= 0 || part.h <= 0) return {};
  const Uint8* at = static_cast<const Uint8*>(source.pixels) + static_cast<ptrdiff_t>(part.y) * source.pitch + part.x * 4;
  return Turn(at, source.pitch, part, source.w, source.h, serial, angle, flip, centreX, centreY, inMemory);
}

TurnedPictures::Turned TurnedPictures::GetPart(const SDL_Surface& pixels, const SDL_Rect& part, int width, int height,
                                               uint64_t serial, double angle, SDL_RendererFlip flip, float centreX,
                                               float centreY, bool inMemory) {
  if (part.w <= 0 || part.h <= 0 || pixels.w < part.w || pixels.h < part.h) return {};
  return Turn(static_cast<const Uint8*>(pixels.pixels), pixels.pitch, part, width, height, serial, angle, flip, centreX,
              centreY, inMemory);
}

TurnedPictures::Turned TurnedPictures::Turn(const Uint8* partPixels, int partPitch, const SDL_Rect& part, int wholeW,
                                            int wholeH, uint64_t serial, double angle, SDL_RendererFlip flip,
                                            float centreX, float centreY, bool inMemory) {
  const double rad = angle * std::numbers::pi / 180;
  const double c = std::cos(rad), s = std::sin(rad);
  const double fx = (flip & SDL_FLIP_HORIZONTAL) ? -1 : 1, fy = (flip & SDL_FLIP_VERTICAL) ? -1 : 1;
  // The part's corners about the picture's centre, flipped and turned: the box they span, with a
  // pixel each side for the smoothed edge.
  const double pivotX = wholeW / 2.0 - part.x, pivotY = wholeH / 2.0 - part.y;
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (double px : {-pivotX, part.w - pivotX})
    for (double py : {-pivotY, part.h - pivotY}) {
      const double x = fx * px, y = fy * py;
      const double tx = x * c - y * s, ty = x * s + y * c;
      minX = std::min(minX, tx), maxX = std::max(maxX, tx), minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    }
  // Whole pixels for the box, the rest of the centre's position inside it in quarters of a pixel:
  // the grown creature glides a few hundredths of a pixel a frame, and was turned again at every
  // eighth it crossed, each such frame drawing its whole box again; a step of a quarter does not
  // show, and the picture stays what the place alone gives, whatever was drawn before.
  constexpr int kSteps = 4;
  auto place = [](double corner, int& start) {
    start = static_cast<int>(std::floor(corner));
    int steps = static_cast<int>(std::lround((corner - start) * kSteps));
    if (steps == kSteps) ++start, steps = 0;
    return steps;
  };
  const int offsetX = static_cast<int>(std::floor(minX)) - 1, offsetY = static_cast<int>(std::floor(minY)) - 1;
  const int width = static_cast<int>(std::ceil(maxX)) + 1 - offsetX, height = static_cast<int>(std::ceil(maxY)) + 1 - offsetY;
  int left = 0, top = 0;
  const int ex = place(centreX + offsetX, left), ey = place(centreY + offsetY, top);
  long long turn = std::llround(angle * 64) % (360 * 64);
  if (turn < 0) turn += 360 * 64;
  const Key key{serial, turn, static_cast<int>(flip), ex, ey, inMemory};
  const SDL_FRect dst{static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                      static_cast<float>(height)};
  const SDL_Rect src{0, 0, width, height};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.used = true;
    return {it->second.texture, src, dst, it->second.picture, it->second.serial};
  }
  // The box changes by a few pixels as the picture turns or its frame changes: a texture the frame
  // no longer uses is written over, and one is made a little larger than asked, so that turning
  // does not make and free a large texture (its pages faulted in and cleared) every frame.
  Entry entry = TakeUnused(width, height, inMemory);
  constexpr int kStep = 32;
  if (!entry.texture && !entry.picture) {
    entry.width = (width + kStep - 1) / kStep * kStep;
    entry.height = (height + kStep - 1) / kStep * kStep;
    if (inMemory) {
      entry.picture = std::make_shared<SpanPicture>();
      entry.picture->pixels.reserve(static_cast<size_t>(entry.width) * entry.height);
    } else {
      entry.texture =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, entry.width, entry.height);
      if (!entry.texture) return {};
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (entry.picture) {
    SpanPicture& p = *entry.picture;
    p.width = width, p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    p.rows.resize(static_cast<size_t>(height));
    pixels = p.pixels.data(), pitch = width * 4;
    entry.serial = NewSerial();
  } else if (SDL_LockTexture(entry.texture, &src, &pixels, &pitch) != 0) {
    pixels = nullptr;
  }
  SDL_Surface* target = nullptr;
  if (pixels) {
    target = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint8*>(partPixels), part.w, part.h, 32, partPitch,
                                                           SDL_PIXELFORMAT_ARGB8888);
    const double atX = static_cast<double>(ex) / kSteps - offsetX, atY = static_cast<double>(ey) / kSteps - offsetY;
    if (target && view)
      TurnPicture(*view, pivotX, pivotY, angle, flip, atX, atY, *target,
                  entry.picture ? entry.picture->rows.data() : nullptr);
    if (!view) SDL_FreeSurface(target), target = nullptr;
    SDL_FreeSurface(view);
    SDL_FreeSurface(target);
    if (entry.texture) SDL_UnlockTexture(entry.texture);
  }
  if (!target) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    return {};
  }
  entry.used = true;
  entries_[key] = entry;
  return {entry.texture, src, dst, entry.picture, entry.serial};
}

TurnedPictures::Entry TurnedPictures::TakeUnused(int width, int height, bool inMemory) {
  // Not much larger: the memory of one turned picture, not of the largest ever turned.
  constexpr int kSlack = 64;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    const Entry& e = it->second;
    if (!e.used && (e.picture != nullptr) == inMemory && e.width >= width && e.height >= height &&
        e.width - width <= kSlack && e.height - height <= kSlack) {
      Entry taken = e;
      entries_.erase(it);
      if (taken.texture) TextureChanged(taken.texture);
      return taken;
    }
  }
  return {};
}

void TurnedPictures::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace pelluvia
