// The tween service: values eased over game time, played forward or in reverse. A tween belongs
// to a scene object and ends with it.
#pragma once
#include <functional>
#include <vector>

#include "platform/Math.h"

namespace pelluvia {

class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutSine, OutCubic, OutElastic, OutBounce, OutBack };

float Evaluate(Ease ease, float t);

class TweenService {
 public:
  using Apply = std::function<void(float eased)>;
  using Done = std::function<void()>;

  // Runs apply(eased) every frame for `duration` seconds; reverse plays the curve from 1 to 0.
  void Play(GameObject& owner, float duration, Ease ease, Apply apply, Done done = {}, bool reverse = false);
  // Scale from `from` to `to`; alpha of the object's CanvasGroup from `from` to `to`.
  void Scale(GameObject& owner, Vec3 from, Vec3 to, float duration, Ease ease, Done done = {}, bool reverse = false);
  void Alpha(GameObject& owner, float from, float to, float duration, Ease ease, Done done = {}, bool reverse = false);
  void Kill(GameObject& owner);

  void Update(float deltaTime);
  size_t active() const { return tweens_.size(); }

 private:
  struct Item {
    GameObject* owner;
    long long serial;
    float duration, elapsed;
    Ease ease;
    bool reverse;
    Apply apply;
    Done done;
  };
  std::vector<Item> tweens_;
};

}  // namespace pelluvia
