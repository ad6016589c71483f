// The ring where the player tapped the tank: widens and fades, then removes itself.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class TapRipple : public Component {
 public:
  float duration = 0.6f;
  float startScale = 0.2f;
  float endScale = 1.2f;
  void Start() override;
};

}  // namespace pelluvia
