#include "lights/SpotLight2.h"

#include <algorithm>
#include <cmath>

#include "lights/LightColors.h"

namespace pelluvia {

namespace {
// Clears the flag when a change ends, also when hiding the light stops it half way: a change cut
// short must not keep the light from ever changing again.
struct ChangeFlag {
  bool& flag;
  explicit ChangeFlag(bool& f) : flag(f) { flag = true; }
  ~ChangeFlag() { flag = false; }
};
}  // namespace

SpotLight2::SpotLight2() : colorList(LightPalette()) {}

float SpotLight2::AngleAt(double seconds) const {
  const double L = angleDuration;
  if (L <= 0) return MIN_ANGLE;
  const double r = std::clamp(std::fmod(seconds, 2 * L), 0.0, 2 * L);
  const double p = std::clamp((L - std::fabs(r - L)) / L, 0.0, 1.0);
  return MIN_ANGLE + static_cast<float>(p) * (MAX_ANGLE - MIN_ANGLE);
}

void SpotLight2::Start() { _light = gameObject().GetComponent<Light>(); }

void SpotLight2::Update() {
  if (_light) _light->spotAngle = AngleAt(world().time().time);
  if (isColorChanging) return;
  if (colorTimer < 0) StartCoroutine(changeColor());
  else colorTimer -= world().time().deltaTime;
}

Routine SpotLight2::changeColor() {
  if (!_light) co_return;
  ChangeFlag changing(isColorChanging);
  const Color to = PickNewColor(colorList, _light->color, world().random());
  co_await BlendLightColor(world(), *_light, to, colorDuration);
  colorTimer = colorInterval;
}

}  // namespace pelluvia
