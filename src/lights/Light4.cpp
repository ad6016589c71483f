/*
 * Samples the player's position at random intervals and sometimes replays the collected points as
 * a burst of glows, run as a coroutine beside further sampling.
 */
#include "lights/Light4.h"

namespace pelluvia {

void Light4::Update() {
  timer -= world().time().deltaTime;
  // Without a player the timer still runs down, so a point is recorded as soon as one is set.
  if (timer >= 0 || !playerObj) return;
  posList.push_back(playerObj->transform.position());
  Random& random = world().random();
  if (posList.size() >= 3 && random.Range(0, 2) == 0) {
    StartCoroutine(CreateEffects(posList));
    posList.clear();
    timer = random.Range(3.0f, 10.0f);
  } else {
    timer = random.Range(2.0f, 3.0f);
  }
}

// Takes the list by value: the caller clears its own right after starting this, while the loop
// runs on over many frames.
Routine Light4::CreateEffects(std::vector<Vec3> tempPosList) {
  for (const Vec3& p : tempPosList) {
    co_await WaitSeconds{world().random().Range(0.2f, 0.5f)};
    Create(smallEffectPrefab, p);
  }
  co_await WaitSeconds{0.5};
  if (playerObj) Create(largeEffectPrefab, playerObj->transform.position());
}

GameObject* Light4::Create(const Template& prefab, Vec3 at) {
  GameObject* o = world().Instantiate(prefab);
  if (!o) return nullptr;
  o->transform.SetPosition(at);
  o->transform.SetRotation(0);
  return o;
}

}  // namespace pelluvia
