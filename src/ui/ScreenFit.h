// The arithmetic of screen fitting, apart from the components so it can be checked by itself.
#pragma once
#include "platform/Camera.h"
#include "platform/Math.h"

namespace pelluvia {

// The largest viewport of ratio aspect.x : aspect.y inside a screen of w x h pixels, centred,
// leaving bars left and right or above and below.
Rect FitViewport(Vec2 aspect, int w, int h);

// Anchors of a layout rectangle, normalised within its parent, origin at the bottom left.
struct Anchors {
  Vec2 min, max;
  bool operator==(const Anchors&) const = default;
};

// Pushes the anchors inside the safe area (given in pixels of a w x h screen); anchors already
// inside stay where they are.
Anchors ClampToSafeArea(Anchors anchors, Rect safeArea, int w, int h);

}  // namespace pelluvia
