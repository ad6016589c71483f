// Controllers of the boot scene and the short "push" scene shown on the very first run.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class FirstSceneManager : public Component {
 public:
  void Start() override;

 private:
  bool isDevelopmentBuild_ = false;
};

class PushSceneManager : public Component {
 public:
  void Start() override;
  Routine delay(std::function<void()> callback);
};

}  // namespace pelluvia
