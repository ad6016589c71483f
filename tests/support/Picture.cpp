/*
 * Decodes an image once into packed RGB bytes, three per pixel with no row padding, then measures
 * regions of it. Each measurement hands a lambda to ForEach, which turns the fractions into pixel
 * bounds and passes on every pixel's position and bytes. After a failed load the size stays 0 by
 * 0, so nothing is visited.
 */
#include "support/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

Picture::Picture(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!s) return;
  width_ = s->w;
  height_ = s->h;
  rgb_.resize(static_cast<size_t>(width_) * height_ * 3);
  // Copied row by row because a surface's pitch may exceed width * 3 through padding.
  for (int y = 0; y < height_; ++y)
    std::copy_n(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, width_ * 3,
                rgb_.begin() + static_cast<long>(y) * width_ * 3);
  SDL_FreeSurface(s);
}

// Bounds truncate and the far edge is excluded: at width 101, 0 to 0.5 covers columns 0 to 49 and
// 0.5 to 1 starts at 50, so neighbours never share a pixel.
template <class F>
void Picture::ForEach(Region r, F f) const {
  const int x0 = static_cast<int>(r.x0 * width_), x1 = static_cast<int>(r.x1 * width_);
  const int y0 = static_cast<int>(r.y0 * height_), y1 = static_cast<int>(r.y1 * height_);
  for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) f(x, y, &rgb_[(static_cast<size_t>(y) * width_ + x) * 3]);
}

Rgb Picture::Mean(Region r) const {
  Rgb sum;
  long n = 0;
  ForEach(r, [&](int, int, const uint8_t* p) {
    sum.r += p[0];
    sum.g += p[1];
    sum.b += p[2];
    ++n;
  });
  if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
  return sum;
}

double Picture::ShareBrighterThan(Region r, int floor) const {
  long n = 0, hit = 0;
  ForEach(r, [&](int, int, const uint8_t* p) {
    ++n;
    if (p[0] >= floor && p[1] >= floor && p[2] >= floor) ++hit;
  });
  return n ? static_cast<double>(hit) / n : 0;
}

double Picture::ShareDifferent(const Picture& other, Region r, int threshold) const {
  // Also keeps the index into `other` within its buffer.
  if (other.width_ != width_ || other.height_ != height_) return 1;
  long n = 0, hit = 0;
  ForEach(r, [&](int x, int y, const uint8_t* p) {
    const uint8_t* q = &other.rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    ++n;
    if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > threshold) ++hit;
  });
  return n ? static_cast<double>(hit) / n : 0;
}
