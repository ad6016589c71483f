#include "platform/render/TurnedPictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
                 double centreX, double centreY, SDL_Surface& target) {
  const int w = source.w, h = source.h;
  const double rad = angle * std::numbers::pi / 180;
  const double c = std::cos(rad), s = std::sin(rad);
  const double fx = (flip & SDL_FLIP_HORIZONTAL) ? -1 : 1, fy = (flip & SDL_FLIP_VERTICAL) ? -1 : 1;
  // Back from the turned picture into the source: the inverse of a clockwise turn, then the flip;
  // u and v step linearly along a row.
  const double du = fx * c, dv = -fy * s;
  const int stride = source.pitch / 4;
  const auto* src = static_cast<const Uint32*>(source.pixels);
  auto texel = [&](int x, int y) -> Uint32 { return x < 0 || y < 0 || x >= w || y >= h ? 0 : src[y * stride + x]; };
  constexpr double kOne = 65536;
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
    const auto su = static_cast<int32_t>(std::lround(du * kOne)), sv = static_cast<int32_t>(std::lround(dv * kOne));
    for (int x = from; x < to; ++x, u += su, v += sv) {
      if (u <= 0 || v <= 0) {
        row[x] = 0;
        continue;
      }
      const int x0 = (u >> 16) - 1, y0 = (v >> 16) - 1;
      const Uint32 wx = static_cast<Uint32>(u >> 8) & 0xFF, wy = static_cast<Uint32>(v >> 8) & 0xFF;
      Uint32 p;
      if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
        const Uint32* top = src + y0 * stride + x0;
        // Much of a picture's square is clear (around the creature's tentacles): nothing to blend.
        if ((top[0] | top[1] | top[stride] | top[stride + 1]) == 0) {
          row[x] = 0;
          continue;
        }
        p = Blend4(top[0], top[1], top[stride], top[stride + 1], wx, wy);
      } else {
        p = Blend4(texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), wx, wy);
      }
      row[x] = Straight(p);
    }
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
                                           double angle, SDL_RendererFlip flip, float centreX, float centreY) {
  if (part.w <= 0 || part.h <= 0) return {};
  const Uint8* at = static_cast<const Uint8*>(source.pixels) + static_cast<ptrdiff_t>(part.y) * source.pitch + part.x * 4;
  return Turn(at, source.pitch, part, source.w, source.h, serial, angle, flip, centreX, centreY);
}

TurnedPictures::Turned TurnedPictures::GetPart(const SDL_Surface& pixels, const SDL_Rect& part, int width, int height,
                                               uint64_t serial, double angle, SDL_RendererFlip flip, float centreX,
                                               float centreY) {
  if (part.w <= 0 || part.h <= 0 || pixels.w < part.w || pixels.h < part.h) return {};
  return Turn(static_cast<const Uint8*>(pixels.pixels), pixels.pitch, part, width, height, serial, angle, flip, centreX,
              centreY);
}

TurnedPictures::Turned TurnedPictures::Turn(const Uint8* partPixels, int partPitch, const SDL_Rect& part, int wholeW,
                                            int wholeH, uint64_t serial, double angle, SDL_RendererFlip flip,
                                            float centreX, float centreY) {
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
  // Whole pixels for the box, the rest of the centre's position (in eighths) inside it.
  auto place = [](double corner, int& start) {
    start = static_cast<int>(std::floor(corner));
    int eighths = static_cast<int>(std::lround((corner - start) * 8));
    if (eighths == 8) ++start, eighths = 0;
    return eighths;
  };
  const int offsetX = static_cast<int>(std::floor(minX)) - 1, offsetY = static_cast<int>(std::floor(minY)) - 1;
  const int width = static_cast<int>(std::ceil(maxX)) + 1 - offsetX, height = static_cast<int>(std::ceil(maxY)) + 1 - offsetY;
  int left = 0, top = 0;
  const int ex = place(centreX + offsetX, left), ey = place(centreY + offsetY, top);
  long long turn = std::llround(angle * 64) % (360 * 64);
  if (turn < 0) turn += 360 * 64;
  const Key key{serial, turn, static_cast<int>(flip), ex, ey};
  const SDL_FRect dst{static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                      static_cast<float>(height)};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.used = true;
    return {it->second.texture, dst};
  }
  // A box of the same size the frame no longer uses is written over, rather than made anew.
  Entry entry;
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (!it->second.used && it->second.width == width && it->second.height == height) {
      entry = it->second;
      entries_.erase(it);
      TextureChanged(entry.texture);
      break;
    }
  if (!entry.texture) {
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!entry.texture) return {};
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    entry.width = width;
    entry.height = height;
  }
  void* pixels = nullptr;
  int pitch = 0;
  SDL_Surface* target = nullptr;
  if (SDL_LockTexture(entry.texture, nullptr, &pixels, &pitch) == 0) {
    target = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint8*>(partPixels), part.w, part.h, 32, partPitch,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (target && view) TurnPicture(*view, pivotX, pivotY, angle, flip, ex / 8.0 - offsetX, ey / 8.0 - offsetY, *target);
    if (!view) SDL_FreeSurface(target), target = nullptr;
    SDL_FreeSurface(view);
    SDL_FreeSurface(target);
    SDL_UnlockTexture(entry.texture);
  }
  if (!target) {
    SDL_DestroyTexture(entry.texture);
    return {};
  }
  entry.used = true;
  entries_[key] = entry;
  return {entry.texture, dst};
}

void TurnedPictures::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace pelluvia
