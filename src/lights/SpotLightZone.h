// Lights up in a new colour of the palette once the creature has stayed inside a rectangle of the
// tank for a moment, and blends to dark when it leaves.
#pragma once
#include <vector>

#include "platform/Engine.h"
#include "platform/Light.h"

namespace pelluvia {

class SpotLightZone : public Component {
 public:
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // world units; the border counts as inside
  Light* _light = nullptr;
  Transform* playerTransform = nullptr;
  std::vector<Color> colorList;
  float colorChangeDuration = 1.5f;
  float colorDisableDuration = 1.5f;  // the blend to dark, and the wait before a new colour
  bool isInside = false;

  SpotLightZone();
  bool Contains(Vec2 p) const { return xMin <= p.x && p.x <= xMax && yMin <= p.y && p.y <= yMax; }

  void Start() override;
  void Update() override;
  Routine changeColor();
  Routine disableColor();
};

}  // namespace pelluvia
