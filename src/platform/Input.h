// The primary pointer (mouse or touch) as the game sees it in one frame. Back ends fill it before
// each frame; positions are given in world units (the main camera's conversion already applied).
#pragma once
#include "platform/Math.h"

namespace pelluvia {

struct PointerState {
  bool down = false;  // pressed this frame
  bool held = false;
  bool up = false;  // released this frame
  Vec2 world;       // position in world units
  Vec2 canvas;      // position on the 540 x 960 canvas, y down
  bool overUi = false;  // the press landed on a UI widget
};

}  // namespace pelluvia
