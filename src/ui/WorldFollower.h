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
  float margin = 0.26f;  // world units between the top of the target's drawing and the element's centre
  // The box the target's picture draws in, as shares of its size from the picture's centre (the
  // creature's frames: x 36..220, y 12..232 of 256).
  float drawnHalfWidth = 0.36f, drawnTop = 0.453f, drawnBottom = 0.41f;
  float minTop = 110;    // canvas pixels kept free at the top for the status texts

  void Start() override;
  void Update() override;

  // Where a world point lands on the 540 x 960 canvas (y down), through `camera`.
  static Vec2 WorldToCanvas(const class Camera& camera, Vec2 world);
};

}  // namespace pelluvia
