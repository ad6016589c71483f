// The input element over the tank: a press that lands in the water, not on a widget, is a tap
// for the creature.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class Player;

class TankTouch : public Component {
 public:
  Player* player = nullptr;
  void Update() override;
};

}  // namespace pelluvia
