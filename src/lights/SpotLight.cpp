/*
 * Sizes the cone once from the creature's scale, then copies its x and y every frame while z stays
 * fixed.
 */
#include "lights/SpotLight.h"

#include <algorithm>

#include "care/GrowManager.h"

namespace pelluvia {

// A share of 0.5 gives 35 degrees; 1 and above give 60.
float SpotLight::ConeAngleFor(float per) { return per < 0 ? 10.0f : 10.0f + 50.0f * std::min(per, 1.0f); }

void SpotLight::Start() {
  auto* grow = world().FindObjectOfType<GrowManager>(true);
  if (!grow || !lightSmall) return;
  const float per = grow->_getPlayerScale(grow->_getCurrentPlayerSize()) / 5.3f;
  Log::Info("per{}", per);
  lightSmall->spotAngle = ConeAngleFor(per);
}

void SpotLight::Update() {
  if (!playerObj) return;
  const Vec3 p = playerObj->transform.position();
  transform().SetPosition({p.x, p.y, kLightZ});
}

}  // namespace pelluvia
