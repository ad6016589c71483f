/*
 * Removes effect objects in three ways: by checking their particles every frame, by adding up
 * frame time, or by a direct call to a method that destroys the object at once.
 */
#include "lights/EffectRemoval.h"

namespace pelluvia {

void Particle::Start() { particleSystem = gameObject().GetComponent<ParticleSystem>(); }

void Particle::Update() {
  // Without a system there is nothing to wait for.
  if (!particleSystem || !particleSystem->IsAlive(true)) world().Destroy(&gameObject());
}

void AutoDestroy::Start() { timer = 0; }

void AutoDestroy::Update() {
  timer += world().time().deltaTime;
  if (timer >= destroyWait) world().Destroy(&gameObject());
}

void SelfDestroy::ExecDestroy() { world().Destroy(&gameObject()); }

void Animation::OnAnimationFinish() { world().Destroy(&gameObject()); }

}  // namespace pelluvia
