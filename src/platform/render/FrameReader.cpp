/*
 * Queues requests for the drawn frame's pixels and answers them all in one Read. Each area, given
 * with y up from the screen's bottom left, becomes a rectangle of the output, and its callback
 * gets either the pixels or null with a reason.
 */
#include "platform/render/FrameReader.h"

#include <algorithm>
#include <cmath>

namespace pelluvia {

void FrameReader::ReadFrame(std::optional<PixelArea> area, Done done) { requests_.push_back({area, std::move(done)}); }

void FrameReader::Read(SDL_Renderer* renderer, const PixelRect& screen) {
  std::vector<Request> answering;
  answering.swap(requests_);  // a callback may ask for the next frame
  const int sx = static_cast<int>(std::lround(screen.x)), sy = static_cast<int>(std::lround(screen.y));
  const int sw = static_cast<int>(std::lround(screen.w)), sh = static_cast<int>(std::lround(screen.h));
  for (Request& r : answering) {
    const PixelArea a = r.area.value_or(PixelArea{0, 0, sw, sh});
    if (a.width <= 0 || a.height <= 0) {
      if (r.done) r.done(nullptr, "an empty area");
      continue;
    }
    // The area in output pixels (y down), and the part of it on the screen.
    const int left = sx + a.x, top = sy + sh - a.y - a.height;
    // On a screen 600 high with sy 0, an area at y 0 of height 100 has top 500.
    const int x0 = std::max(left, sx), y0 = std::max(top, sy);
    const int x1 = std::min(left + a.width, sx + sw), y1 = std::min(top + a.height, sy + sh);
    if (x1 <= x0 || y1 <= y0) {
      if (r.done) r.done(nullptr, "the area is off the screen");
      continue;
    }
    auto pixels = std::make_shared<FramePixels>();
    pixels->width = a.width;
    pixels->height = a.height;
    pixels->xrgb.assign(static_cast<size_t>(a.width) * static_cast<size_t>(a.height), 0);  // black off the screen
    const SDL_Rect on{x0, y0, x1 - x0, y1 - y0};
    // An area reaching 20 pixels left of the screen and 10 above it is filled from row 10, column
    // 20. The pitch stays the area's full width, so the margins keep their black.
    uint32_t* at = pixels->xrgb.data() + static_cast<size_t>(y0 - top) * static_cast<size_t>(a.width) + (x0 - left);
    if (SDL_RenderReadPixels(renderer, &on, SDL_PIXELFORMAT_RGB888, at, a.width * 4) != 0) {
      if (r.done) r.done(nullptr, SDL_GetError());
      continue;
    }
    if (r.done) r.done(std::move(pixels), "");
  }
}

}  // namespace pelluvia
