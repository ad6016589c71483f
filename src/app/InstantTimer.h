// A shared one-shot delayed callback that survives scene loads.
#pragma once
#include <functional>

#include "platform/Engine.h"

namespace pelluvia {

class InstantTimer : public Component {
 public:
  // The single timer of the world, created on first use.
  static InstantTimer& Instance(World& world);
  // Calls `callback` once, `sec` seconds of game time from now. There is no cancellation.
  void Wait(float sec, std::function<void()> callback);
  Routine Delay(float sec, std::function<void()> callback);
};

// Marks its own scene object to survive scene loads.
class DontDestroyOnLoad : public Component {
 public:
  void Awake() override { world().DontDestroyOnLoad(gameObject()); }
};

// Creates a list of objects once per installation.
class InitOnlyCreator : public Component {
 public:
  explicit InitOnlyCreator(std::vector<Template> list = {}) : createPrefabList(std::move(list)) {}
  std::vector<Template> createPrefabList;
  void Awake() override;
};

}  // namespace pelluvia
