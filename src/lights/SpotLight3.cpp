/*
 * Copies the creature's x each frame; height and depth stay constant.
 */
#include "lights/SpotLight3.h"

namespace pelluvia {

void SpotLight3::Update() {
  if (!playerObj) return;
  transform().SetPosition({playerObj->transform.position().x, kLightY, kLightZ});
}

}  // namespace pelluvia
