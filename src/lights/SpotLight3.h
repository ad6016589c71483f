// Keeps a spot light high above the tank over the creature, following it from side to side.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class SpotLight3 : public Component {
 public:
  GameObject* playerObj = nullptr;

  static constexpr float kLightY = 21;
  static constexpr float kLightZ = -5;

  void Update() override;
};

}  // namespace pelluvia
