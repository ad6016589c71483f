// A scale tween set up in a template (or by its owner) and played forward on a target when asked.
#pragma once
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace pelluvia {

struct ScaleTween {
  Vec3 from{0.6f, 0.6f, 1};
  Vec3 to{1, 1, 1};
  float duration = 0.3f;
  Ease ease = Ease::OutBack;
  void PlayForward(GameObject& target) const { target.world().tweens().Scale(target, from, to, duration, ease); }
};

}  // namespace pelluvia
