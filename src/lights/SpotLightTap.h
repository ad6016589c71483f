// Blends a light to another colour of the palette when it starts and whenever the player taps the
// tank inside a band of world x; a tap during a blend starts another that runs alongside it.
#pragma once
#include <vector>

#include "platform/Engine.h"
#include "platform/Light.h"

namespace pelluvia {

class SpotLightTap : public Component {
 public:
  float minTapPosX = 0;
  float maxTapPosX = 0;
  Light* _light = nullptr;
  std::vector<Color> colorList;
  float colorDuration = 0.75f;

  SpotLightTap();
  void Start() override;
  void Update() override;
  Routine changeColor();
};

}  // namespace pelluvia
