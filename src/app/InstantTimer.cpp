/*
 * Runs delayed callbacks as coroutines on one object kept across scene loads, and creates a list
 * of objects once, guarded by a stored flag.
 */
#include "app/InstantTimer.h"

namespace pelluvia {

InstantTimer& InstantTimer::Instance(World& world) {
  if (auto* t = world.FindObjectOfType<InstantTimer>(true)) return *t;
  GameObject& o = world.CreateObject("InstantTimer");
  auto& timer = o.AddComponent<InstantTimer>();
  world.DontDestroyOnLoad(o);
  return timer;
}

void InstantTimer::Wait(float sec, std::function<void()> callback) { StartCoroutine(Delay(sec, std::move(callback))); }

Routine InstantTimer::Delay(float sec, std::function<void()> callback) {
  co_await WaitSeconds{sec};
  // Calling an empty std::function would throw, so a wait without a callback just ends.
  if (callback) callback();
}

void InitOnlyCreator::Awake() {
  IPreferences& prefs = *world().services().prefs;
  if (prefs.GetInt("INIT_CREATE_SAVE_KEY", 0) == 0) {
    for (auto& t : createPrefabList) world().Instantiate(t);
    prefs.SetInt("INIT_CREATE_SAVE_KEY", 1);
    prefs.Save();
  }
  // Runs whether or not the list was created, and comes last because the component is given up
  // here.
  gameObject().RemoveComponent(this);
}

}  // namespace pelluvia
