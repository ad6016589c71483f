// Swings a spot light's cone between 12 and 20 degrees and back every 20 seconds of game time,
// and every so often blends it to another colour of the palette.
#pragma once
#include <vector>

#include "platform/Engine.h"
#include "platform/Light.h"

namespace pelluvia {

class SpotLight2 : public Component {
 public:
  Light* _light = nullptr;
  float MIN_ANGLE = 12;
  float MAX_ANGLE = 20;
  float angleDuration = 10;  // seconds from the smallest cone to the largest
  std::vector<Color> colorList;
  float colorDuration = 2;
  float colorTimer = 0;      // seconds left until the next colour change
  float colorInterval = 15;  // pause after a change
  bool isColorChanging = false;

  SpotLight2();
  // The cone at `seconds` of game time: linear from MIN_ANGLE up to MAX_ANGLE and back.
  float AngleAt(double seconds) const;

  void Start() override;
  void Update() override;
  Routine changeColor();
};

}  // namespace pelluvia
