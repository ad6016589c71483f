/*
 * Advances a clock by each frame's delta time, poses the object from the keys around that time,
 * then runs the events that have come due. Start applies time zero, so the first pose is set
 * before any Update.
 */
#include "platform/Animator.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace pelluvia {

void Animator::Start() {
  sprite_ = gameObject().GetComponent<Sprite>();
  Apply();
}

void Animator::Update() {
  time_ += world().time().deltaTime;
  Apply();
}

void Animator::Apply() {
  if (!keys.empty()) {
    auto next = std::find_if(keys.begin(), keys.end(), [this](const Key& k) { return k.time > time_; });
    // Past the last key its values hold; before the first key, the first one's do.
    Key k = next == keys.end() ? keys.back() : *next;
    if (next != keys.begin() && next != keys.end()) {
      const Key& a = *(next - 1);
      // With keys at 0 and 0.5 s and scales 1 and 2, time 0.25 gives t = 0.5 and scale 1.5.
      const float t = next->time > a.time ? (time_ - a.time) / (next->time - a.time) : 1.0f;
      k = {time_, Lerp(a.scale, next->scale, t), Lerp(a.alpha, next->alpha, t)};
    }
    transform().localScale = {k.scale, k.scale, 1};
    if (sprite_) sprite_->color.a = k.alpha;
  }
  // An event may end the object; the rest still run this frame, as the clip has passed them.
  while (nextEvent_ < events.size() && events[nextEvent_].time <= time_) {
    auto& call = events[nextEvent_++].call;
    if (call) call(gameObject());
  }
}

}  // namespace pelluvia
