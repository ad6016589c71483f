// Keeps a spot light on the creature, shining into the tank from in front of it; its narrow beam
// is set once, when it starts, to widen with the creature's drawn size.
#pragma once
#include "platform/Engine.h"
#include "platform/Light.h"

namespace pelluvia {

class SpotLight : public Component {
 public:
  GameObject* playerObj = nullptr;
  Light* lightSmall = nullptr;

  static constexpr float kLightZ = -8.5f;

  // 10 degrees for a negative share, else 10 + 50 x the share, at most 60: `per` is the drawn
  // scale over 5.3, the scale at which a bigger tank is offered.
  static float ConeAngleFor(float per);

  void Start() override;
  void Update() override;
};

}  // namespace pelluvia
