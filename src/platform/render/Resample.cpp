/*
 * Scales in two passes, across and then down, with weights that MakeTaps works out beforehand for
 * the region's columns and rows. The output is made in strips: each first fills `wide` with the
 * source rows it reads, already scaled to the region's width, then mixes those rows into `out`.
 * Between the passes a pixel holds colour times alpha in 16 bits; the last step brings it back to
 * 8 bits and applies the tint. Weights come from positions in the whole scaled picture, so the
 * region's start does not alter a pixel.
 */
#include "platform/render/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pelluvia {

namespace {
// Weights of one pixel add up to this, so a sum peaks at 65025 * 16384 plus the rounding half,
// which fits 32 bits.
constexpr int kOne = 1 << 14;  // weights in 1/16384
// Bounds the memory `wide` takes. Source rows that two neighbouring strips both read are scaled
// across twice.
constexpr int kStrip = 64;     // output rows made together

// For each output position, the source positions it reads and their weights.
struct Taps {
  std::vector<int> first, count;
  std::vector<uint16_t> weight;
  std::vector<size_t> at;  // where each output's weights start
};

// Covers output positions `from` up to but not including `to`, while `size` is the whole scaled
// length. Entry 0 of the result therefore belongs to position `from`.
Taps MakeTaps(int sourceSize, int size, int from, int to) {
  Taps t;
  const double scale = static_cast<double>(sourceSize) / size;
  std::vector<double> w;
  for (int x = from; x < to; ++x) {
    w.clear();
    int first = 0;
    if (sourceSize <= size) {
      // Enlarging: bilinear between the two nearest pixel centres.
      double c = (x + 0.5) * scale - 0.5;
      // Near the borders the centre falls outside the source and the edge pixel is used alone.
      // From 100 to 200 pixels, x = 0 gives -0.25, clamped to 0; x = 3 gives 1.25, so pixels 1 and
      // 2 weigh 0.75 and 0.25.
      c = std::clamp(c, 0.0, sourceSize - 1.0);
      first = std::min(static_cast<int>(c), sourceSize - 1);
      const double f = c - first;
      w.push_back(1 - f);
      if (f > 0 && first + 1 < sourceSize) w.push_back(f);
    } else {
      // Shrinking: the share of each source pixel in the span this pixel covers.
      const double a = x * scale, b = (x + 1) * scale;
      // From 5 to 2 pixels, x = 1 spans 2.5 to 5: pixels 2, 3 and 4 have shares 0.5, 1 and 1,
      // which become 0.2, 0.4 and 0.4 once divided by their sum.
      first = static_cast<int>(a);
      for (int i = first; i < sourceSize && i < b; ++i) w.push_back(std::min(b, i + 1.0) - std::max(a, static_cast<double>(i)));
    }
    double sum = 0;
    for (double v : w) sum += v;
    t.at.push_back(t.weight.size());
    t.first.push_back(first);
    t.count.push_back(static_cast<int>(w.size()));
    const size_t base = t.weight.size();
    int total = 0;
    for (double v : w) {
      const int q = static_cast<int>(std::lround(v / sum * kOne));
      t.weight.push_back(static_cast<uint16_t>(q));
      total += q;
    }
    size_t biggest = base;
    for (size_t i = base; i < t.weight.size(); ++i)
      if (t.weight[i] > t.weight[biggest]) biggest = i;
    // Rounding can miss the total: 0.2, 0.4 and 0.4 give 3277 + 6554 + 6554 = 16385, so the first
    // 6554 drops to 6553. Without this a flat opaque area could come out slightly off; the largest
    // weight shows the change least.
    t.weight[biggest] = static_cast<uint16_t>(t.weight[biggest] + (kOne - total));  // the sum is exactly one
  }
  return t;
}

struct Premultiplied {
  uint16_t a, r, g, b;  // a * 255, and each colour times alpha
};

// Alpha is scaled by 255 so that it shares the colours' range: opaque white is 65025 in all four,
// which still fits 16 bits.
Premultiplied Spread(Uint32 p) {
  const uint16_t a = static_cast<uint16_t>(p >> 24);
  return {static_cast<uint16_t>(a * 255), static_cast<uint16_t>(((p >> 16) & 0xFF) * a),
          static_cast<uint16_t>(((p >> 8) & 0xFF) * a), static_cast<uint16_t>((p & 0xFF) * a)};
}
}  // namespace

bool Resample(const SDL_Surface& source, int width, int height, const SDL_Rect& region, SDL_Color tint,
              bool premultiplied, SDL_Surface& out) {
  // Everything is checked before the first write, so a refusal leaves `out` untouched.
  if (width <= 0 || height <= 0 || source.w <= 0 || source.h <= 0 || region.x < 0 || region.y < 0 ||
      region.w <= 0 || region.h <= 0 || region.x + region.w > width || region.y + region.h > height ||
      out.w != region.w || out.h != region.h)
    return false;
  const Taps across = MakeTaps(source.w, width, region.x, region.x + region.w);
  const Taps down = MakeTaps(source.h, height, region.y, region.y + region.h);
  std::vector<Premultiplied> row(static_cast<size_t>(source.w)), wide;
  for (int strip = 0; strip < region.h; strip += kStrip) {
    const int rows = std::min(kStrip, region.h - strip);
    // First and last source rows never decrease from one output row to the next, so the strip's
    // first and last rows bound all it reads.
    const int top = down.first[static_cast<size_t>(strip)];
    const size_t end = static_cast<size_t>(strip + rows - 1);
    const int last = down.first[end] + down.count[end] - 1;
    // Across first, for just the source rows this strip reads.
    wide.assign(static_cast<size_t>(last - top + 1) * static_cast<size_t>(region.w), {});
    for (int sy = top; sy <= last; ++sy) {
      const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) +
                                                       static_cast<ptrdiff_t>(sy) * source.pitch);
      for (int sx = 0; sx < source.w; ++sx) row[static_cast<size_t>(sx)] = Spread(in[sx]);
      Premultiplied* dst = &wide[static_cast<size_t>(sy - top) * static_cast<size_t>(region.w)];
      for (int x = 0; x < region.w; ++x) {
        // Starting at half a unit makes the shift by 14 round to nearest.
        uint32_t a = kOne / 2, r = kOne / 2, g = kOne / 2, b = kOne / 2;
        const size_t at = across.at[static_cast<size_t>(x)];
        const int first = across.first[static_cast<size_t>(x)];
        for (int k = 0; k < across.count[static_cast<size_t>(x)]; ++k) {
          const uint32_t w = across.weight[at + static_cast<size_t>(k)];
          const Premultiplied& p = row[static_cast<size_t>(first + k)];
          a += w * p.a, r += w * p.r, g += w * p.g, b += w * p.b;
        }
        dst[x] = {static_cast<uint16_t>(a >> 14), static_cast<uint16_t>(r >> 14), static_cast<uint16_t>(g >> 14),
                  static_cast<uint16_t>(b >> 14)};
      }
    }
    // Then down, into the output.
    for (int y = strip; y < strip + rows; ++y) {
      auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out.pixels) + static_cast<ptrdiff_t>(y) * out.pitch);
      const size_t at = down.at[static_cast<size_t>(y)];
      const int first = down.first[static_cast<size_t>(y)];
      const int count = down.count[static_cast<size_t>(y)];
      for (int x = 0; x < region.w; ++x) {
        uint32_t a = kOne / 2, r = kOne / 2, g = kOne / 2, b = kOne / 2;
        for (int k = 0; k < count; ++k) {
          const uint32_t w = down.weight[at + static_cast<size_t>(k)];
          const Premultiplied& p = wide[static_cast<size_t>(first + k - top) * static_cast<size_t>(region.w) +
                                        static_cast<size_t>(x)];
          a += w * p.a, r += w * p.r, g += w * p.g, b += w * p.b;
        }
        a >>= 14, r >>= 14, g >>= 14, b >>= 14;
        const uint32_t alpha = (a + 127) / 255;
        uint32_t cr, cg, cb;
        if (premultiplied) {
          cr = (r + 127) / 255, cg = (g + 127) / 255, cb = (b + 127) / 255;
        } else if (a == 0) {
          cr = cg = cb = 0;
        } else {
          // Divides the alpha back out: red 200 at alpha 128 is held as 25600 with a = 32640, and
          // comes back as 200.
          cr = std::min<uint32_t>(255, (r * 255 + a / 2) / a), cg = std::min<uint32_t>(255, (g * 255 + a / 2) / a),
          cb = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
        }
        // Tinting only lowers a colour, so premultiplied ones stay within their alpha. A tint of
        // 255 changes nothing, 128 turns 200 into 100; the tint's own alpha is not used.
        cr = cr * tint.r / 255, cg = cg * tint.g / 255, cb = cb * tint.b / 255;
        o[x] = std::min<uint32_t>(alpha, 255) << 24 | cr << 16 | cg << 8 | cb;
      }
    }
  }
  return true;
}

}  // namespace pelluvia
