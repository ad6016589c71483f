// A camera: what part of the window it draws into and how it clears it. Cameras draw in order of
// `depth`, lowest first. One with cullingMask 0 draws no object and only clears its viewport, which
// is how the letterbox bars get their colour.
#pragma once
#include <optional>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Screen.h"

namespace pelluvia {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;  // normalised to the screen, origin at the bottom left
  bool operator==(const ViewportRect&) const = default;
};

class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5;  // half the viewport's height in world units
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  int cullingMask = ~0;  // 0: draws no object
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0, 0, 0, 1};
  ViewportRect rect;

  // Width over height of the viewport in pixels, unless set by hand.
  float aspect(const Screen& screen) const {
    if (aspectOverride) return *aspectOverride;
    float h = rect.height * static_cast<float>(screen.height);
    return h > 0 ? rect.width * static_cast<float>(screen.width) / h : 0;
  }
  void SetAspect(float a) { aspectOverride = a; }
  void ResetAspect() { aspectOverride.reset(); }

  // The viewport in screen pixels, origin at the top left (as a renderer wants it).
  PixelRect PixelViewport(const Screen& screen) const {
    float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    return {rect.x * w, (1 - rect.y - rect.height) * h, rect.width * w, rect.height * h};
  }

 private:
  std::optional<float> aspectOverride;
};

}  // namespace pelluvia
