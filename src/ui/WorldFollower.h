// Keeps a UI element over a scene object of the world (the name label over the creature): each
// frame its canvas position is the object's, as the main camera shows it, plus a lift above it.
#pragma once
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

class WorldFollower : public Component {
 public:
  std::string targetName;  // found once, when the element starts
  GameObject* target = nullptr;
  float margin = 0.3f;   // world units between the top of the target and the element's centre
  float minTop = 110;    // canvas pixels kept free at the top for the status texts

  void Start() override;
  void Update() override;

  // Where a world point lands on the 540 x 960 canvas (y down), through `camera`.
  static Vec2 WorldToCanvas(const class Camera& camera, Vec2 world);
};

}  // namespace pelluvia
