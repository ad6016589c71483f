/*
 * Start and each accepted tap launch the same coroutine, which draws a colour unlike the light's
 * present one and blends to it.
 */
#include "lights/SpotLightTap.h"

#include "lights/LightColors.h"

namespace pelluvia {

SpotLightTap::SpotLightTap() : colorList(LightPalette()) {}

void SpotLightTap::Start() {
  _light = gameObject().GetComponent<Light>();
  StartCoroutine(changeColor());
}

void SpotLightTap::Update() {
  const PointerState& pointer = world().pointer();
  // A press on a button is the button's, not the tank's.
  if (!pointer.down || pointer.overUi) return;
  const float x = pointer.world.x;
  // Both edges of the band count, so equal limits still accept that single x.
  if (minTapPosX <= x && x <= maxTapPosX) StartCoroutine(changeColor());
}

Routine SpotLightTap::changeColor() {
  if (!_light) co_return;
  const Color to = PickNewColor(colorList, _light->color, world().random());
  co_await BlendLightColor(world(), *_light, to, colorDuration);
}

}  // namespace pelluvia
