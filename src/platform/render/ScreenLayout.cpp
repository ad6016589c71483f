/*
 * Compute centres the largest 540 x 960 shape that fits the output and places the camera's
 * viewport in it. The conversions only read those fields. World and normalised y point up while
 * pixel y points down, so each conversion between them flips y.
 */
#include "platform/render/ScreenLayout.h"

#include <algorithm>
#include <cmath>

namespace pelluvia {

ScreenLayout ScreenLayout::Compute(int outputWidth, int outputHeight, const Camera* camera) {
  ScreenLayout l;
  l.outputWidth = std::max(outputWidth, 1);
  l.outputHeight = std::max(outputHeight, 1);
  const float ow = static_cast<float>(l.outputWidth), oh = static_cast<float>(l.outputHeight);
  // Whole pixels, so the canvas edges stay crisp.
  float h = oh, w = std::round(oh * kCanvasWidth / kCanvasHeight);
  // Too wide for the output, so the width decides: 600 x 1200 would need 675, and becomes 600 x
  // 1067.
  if (w > ow) {
    w = ow;
    h = std::round(ow * kCanvasHeight / kCanvasWidth);
  }
  l.screen = {std::floor((ow - w) / 2), std::floor((oh - h) / 2), w, h};
  if (camera) {
    l.viewport = l.ToPixels(camera->rect);
    l.halfHeight = camera->orthographicSize > 0 ? camera->orthographicSize : 5;
    l.cameraPosition = camera->transform().position().xy();
  } else {
    l.viewport = l.screen;
  }
  return l;
}

PixelRect ScreenLayout::ToPixels(const Rect& r) const {
  return {screen.x + r.x * screen.w, screen.y + (1 - r.y - r.height) * screen.h, r.width * screen.w, r.height * screen.h};
}

Vec2 ScreenLayout::WorldToPixel(Vec2 w) const {
  const Vec2 c = viewport.Centre();
  const float ppu = pixelsPerUnit();
  return {c.x + (w.x - cameraPosition.x) * ppu, c.y - (w.y - cameraPosition.y) * ppu};
}

Vec2 ScreenLayout::PixelToWorld(Vec2 p) const {
  const Vec2 c = viewport.Centre();
  const float ppu = pixelsPerUnit();
  // A viewport without height has no scale to divide by.
  if (ppu <= 0) return cameraPosition;
  return {cameraPosition.x + (p.x - c.x) / ppu, cameraPosition.y - (p.y - c.y) / ppu};
}

}  // namespace pelluvia
