// Records points along the creature's path and now and then lights them up one after another with
// small glows, ending with a large glow at the creature.
#pragma once
#include <vector>

#include "platform/Engine.h"

namespace pelluvia {

class Light4 : public Component {
 public:
  Template smallEffectPrefab;
  Template largeEffectPrefab;
  GameObject* playerObj = nullptr;
  float timer = 0;            // seconds until the next point is recorded
  std::vector<Vec3> posList;  // recorded since the last burst, oldest first

  void Update() override;
  Routine CreateEffects(std::vector<Vec3> tempPosList);

 private:
  GameObject* Create(const Template& prefab, Vec3 at);
};

}  // namespace pelluvia
