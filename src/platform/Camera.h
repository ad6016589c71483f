// Cameras and the screen as the drawing back end reports them. The renderer draws the world
// through the main camera's viewport and clears the rest of the screen with the colour of a
// camera that draws no objects (culling mask 0); the screen gives its size and safe area.
#pragma once
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace pelluvia {

// x, y, width, height; origin at the bottom left, as screen rectangles are given to the game.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The screen in output pixels (HiDPI: the renderer's pixels, not window points). The back end
// keeps one on an object that survives scene loads and refreshes it every frame.
class Screen : public Component {
 public:
  int width = 540;
  int height = 960;
  Rect safeArea{0, 0, 540, 960};

  // The world's screen, or a 540 x 960 screen when the back end has put none in it.
  static const Screen& Of(const World& world) {
    static const Screen fallback;
    const Screen* s = world.FindObjectOfType<Screen>(true);
    return s ? *s : fallback;
  }
};

class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5;    // half the view's height in world units
  Rect rect{0, 0, 1, 1};         // viewport, normalised to the screen, origin at the bottom left
  Color backgroundColor{0, 0, 0, 1};
  bool clearSolidColor = true;
  float depth = 0;               // lower depths draw first
  int cullingMask = -1;          // 0: draws no objects, only clears its viewport
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool useOcclusionCulling = true;

  // Viewport width over height in screen pixels, unless an aspect was set explicitly.
  float aspect() const {
    if (aspectOverride_ > 0) return aspectOverride_;
    const Screen& s = Screen::Of(world());
    float h = rect.height * static_cast<float>(s.height);
    return h > 0 ? rect.width * static_cast<float>(s.width) / h : 1.0f;
  }
  void SetAspect(float a) { aspectOverride_ = a; }
  void ResetAspect() { aspectOverride_ = 0; }

  // The camera the world is drawn through: the deepest active one that draws objects.
  static Camera* Main(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.FindObjectsOfType<Camera>())
      if (c->enabled && c->cullingMask != 0 && (!best || c->depth > best->depth)) best = c;
    return best;
  }

 private:
  float aspectOverride_ = 0;
};

}  // namespace pelluvia
