// The components that end short-lived effect objects: when their particles have all died, after
// a fixed time, or when their animation calls for it.
#pragma once
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"

namespace pelluvia {

// Destroys its object once its particle system, children's included, has nothing left alive.
class Particle : public Component {
 public:
  ParticleSystem* particleSystem = nullptr;
  void Start() override;
  void Update() override;
};

// Destroys its object on the first frame by which `destroyWait` seconds have gone by.
class AutoDestroy : public Component {
 public:
  float destroyWait = 0.5f;
  float timer = 0;
  void Start() override;
  void Update() override;
};

// Destroyed by an event of its object's animation.
class SelfDestroy : public Component {
 public:
  void ExecDestroy();
};

// Destroyed by the event at the end of its object's animation.
class Animation : public Component {
 public:
  void OnAnimationFinish();
};

}  // namespace pelluvia
