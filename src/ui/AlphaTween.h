// A fade of its object's transparency (its CanvasGroup) between two values, played forward to
// fade in or in reverse to fade out.
#pragma once
#include "platform/Engine.h"
#include "platform/Tween.h"

namespace pelluvia {

class AlphaTween : public Component {
 public:
  AlphaTween() = default;
  AlphaTween(float from_, float to_, float duration_, Ease ease_ = Ease::OutQuad)
      : from(from_), to(to_), duration(duration_), ease(ease_) {}

  float from = 0;
  float to = 1;
  float duration = 0.25f;  // seconds
  Ease ease = Ease::OutQuad;

  void PlayForward() { Play(false); }
  void PlayReverse() { Play(true); }

 private:
  void Play(bool reverse);
};

}  // namespace pelluvia
