/*
 * Pure calculations in fractions of the screen or parent; widths, heights and aspect.x must not be
 * zero, since they divide.
 */
#include "ui/ScreenFit.h"

namespace pelluvia {

namespace {
float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
}  // namespace

Rect FitViewport(Vec2 aspect, int w, int h) {
  float t = aspect.y / aspect.x;
  float s = static_cast<float>(h) / static_cast<float>(w);
  // A 3:4 aspect on 1080 x 1920 has t = 1.33 and s = 1.78, giving full width, height 0.75 and bars
  // of 0.125.
  if (t > s) return {(1 - s / t) / 2, 0, s / t, 1};
  return {0, (1 - t / s) / 2, 1, t / s};
}

Anchors ClampToSafeArea(Anchors a, Rect safe, int w, int h) {
  float W = static_cast<float>(w), H = static_cast<float>(h);
  float xmin = safe.x / W, xmax = (safe.x + safe.width) / W;
  float ymin = safe.y / H, ymax = (safe.y + safe.height) / H;
  a.min = {Clamp(a.min.x, xmin, xmax), Clamp(a.min.y, ymin, ymax)};
  a.max = {Clamp(a.max.x, xmin, xmax), Clamp(a.max.y, ymin, ymax)};
  return a;
}

}  // namespace pelluvia
