// The panel on which the player confirms a species for the creature.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class PlayerSelectPanel : public Component {
 public:
  bool isLangJa = true;

  void Awake() override;
  void OnButtonClick(int typeId);
};

}  // namespace pelluvia
