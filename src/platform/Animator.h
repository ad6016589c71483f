// A short animation played once from the moment its object starts: keyframes of the object's
// scale and of its sprite's alpha, linear between them, and events called as the clip passes
// their times (what an animation editor's events do for the effect templates).
#pragma once
#include <functional>
#include <vector>

#include "platform/Component.h"

namespace pelluvia {

class Sprite;

class Animator : public Component {
 public:
  struct Key {
    float time;  // seconds from the start
    float scale;
    float alpha;
  };
  struct Event {
    float time;
    std::function<void(GameObject&)> call;
  };
  std::vector<Key> keys;      // in time order
  std::vector<Event> events;  // in time order

  float time() const { return time_; }
  void Start() override;
  void Update() override;

 private:
  void Apply();
  float time_ = 0;
  size_t nextEvent_ = 0;
  Sprite* sprite_ = nullptr;
};

}  // namespace pelluvia
