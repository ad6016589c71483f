/*
 * Maps progress from 0 to 1 onto easing curves and runs the live tweens along them. Play applies
 * the first value at once and queues the tween; each Update advances the queue, applies the new
 * values, keeps what is unfinished and calls the done callbacks last. Scale and Alpha only supply
 * Play with a ready-made setter.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace pelluvia {

namespace {
// Four parabola arcs that meet at 1: at t = 1/2.75 the first gives 7.5625 / 7.5625 = 1, and the
// second starts there as 0.25 + 0.75.
float BounceOut(float t) {
  const float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    // Goes past the target before settling: t = 0.5 gives about 1.09, so a setter must accept
    // values above 1.
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    case Ease::OutElastic: {
      // The formula misses the end slightly, giving about 1.0005 at t = 1, so both ends are
      // returned exactly.
      if (t == 0 || t == 1) return t;
      const float c4 = (2 * pi) / 3;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    }
    case Ease::OutBounce: return BounceOut(t);
  }
  return t;
}

void TweenService::Play(GameObject& owner, float duration, Ease ease, Apply apply, Done done, bool reverse) {
  Item item{&owner, owner.serial(), std::max(duration, 0.0f), 0, ease, reverse, std::move(apply), std::move(done)};
  // Puts the owner at its starting value before the first Update; apply must therefore not be
  // empty.
  item.apply(Evaluate(ease, reverse ? 1.0f : 0.0f));
  tweens_.push_back(std::move(item));
}

void TweenService::Scale(GameObject& owner, Vec3 from, Vec3 to, float duration, Ease ease, Done done, bool reverse) {
  GameObject* o = &owner;
  Play(owner, duration, ease,
       [o, from, to](float e) { o->transform.localScale = {Lerp(from.x, to.x, e), Lerp(from.y, to.y, e), Lerp(from.z, to.z, e)}; },
       std::move(done), reverse);
}

void TweenService::Alpha(GameObject& owner, float from, float to, float duration, Ease ease, Done done, bool reverse) {
  auto* group = owner.GetComponent<CanvasGroup>();
  if (!group) group = &owner.AddComponent<CanvasGroup>();
  Play(owner, duration, ease, [group, from, to](float e) { group->alpha = Lerp(from, to, e); }, std::move(done), reverse);
}

void TweenService::Kill(GameObject& owner) {
  // The done callbacks of the dropped tweens are not called.
  std::erase_if(tweens_, [&](const Item& i) { return i.owner == &owner; });
}

void TweenService::Update(float deltaTime) {
  // Callbacks may start new tweens: walk a moved-out list and append survivors.
  std::vector<Item> running = std::move(tweens_);
  tweens_.clear();
  std::vector<Done> finished;
  for (auto& item : running) {
    // Checked before apply, whose setter may hold a bare pointer to the owner or its component.
    if (item.owner->destroyed()) continue;
    item.elapsed += deltaTime;
    // A duration of 0 finishes on the first Update and avoids a division by zero.
    float t = item.duration > 0 ? std::min(item.elapsed / item.duration, 1.0f) : 1.0f;
    // Reverse walks the same curve backwards: InQuad a quarter of the way through gives 0.75
    // squared, 0.5625.
    item.apply(Evaluate(item.ease, item.reverse ? 1 - t : t));
    if (t >= 1.0f) {
      if (item.done) finished.push_back(std::move(item.done));
    } else {
      tweens_.push_back(std::move(item));
    }
  }
  // Run after the loop, so a callback sees every value of this frame applied, and a tween it
  // starts first advances on the next Update.
  for (auto& d : finished) d();
}

}  // namespace pelluvia
