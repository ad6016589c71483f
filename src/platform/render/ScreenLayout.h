// Where things land on the renderer's output: the 540 x 960 portrait screen letterboxed in the
// output pixels, the main camera's viewport inside it, and the conversions between output
// pixels, canvas pixels and world units. Pure arithmetic, shared by drawing and input.
#pragma once
#include "platform/Camera.h"
#include "platform/Math.h"

namespace pelluvia {

// Output pixels, origin at the top left, y down.
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 Centre() const { return {x + w / 2, y + h / 2}; }
};

inline constexpr float kCanvasWidth = 540;
inline constexpr float kCanvasHeight = 960;

struct ScreenLayout {
  int outputWidth = 540, outputHeight = 960;
  PixelRect screen;     // the letterboxed portrait screen; the canvas covers it exactly
  PixelRect viewport;   // the main camera's viewport
  float halfHeight = 5;  // world units from the viewport's centre to its top
  Vec2 cameraPosition;

  // `camera` may be null: the world then fills the screen with a half-height of 5.
  static ScreenLayout Compute(int outputWidth, int outputHeight, const Camera* camera);

  float canvasScale() const { return screen.h / kCanvasHeight; }
  float pixelsPerUnit() const { return viewport.h / (2 * halfHeight); }
  Vec2 CanvasToPixel(Vec2 c) const { return {screen.x + c.x * canvasScale(), screen.y + c.y * canvasScale()}; }
  Vec2 PixelToCanvas(Vec2 p) const { return {(p.x - screen.x) / canvasScale(), (p.y - screen.y) / canvasScale()}; }
  Vec2 WorldToPixel(Vec2 w) const;
  Vec2 PixelToWorld(Vec2 p) const;
  // A viewport normalised to the screen (origin bottom left) in output pixels.
  PixelRect ToPixels(const Rect& normalised) const;
};

}  // namespace pelluvia
