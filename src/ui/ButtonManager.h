// The one dispatcher of the on-screen buttons and the menu panel.
#pragma once
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

class AppManager;

class ButtonManager : public Component {
 public:
  void Start() override;
  void OnButtonInput(const std::string& name);

 private:
  AppManager* appManager_ = nullptr;
};

}  // namespace pelluvia
