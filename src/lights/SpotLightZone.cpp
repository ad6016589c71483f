/*
 * Turns each crossing of the rectangle's border into one coroutine: isInside holds the last state
 * seen, and the entry coroutine reads it again to give up once the creature has left.
 */
#include "lights/SpotLightZone.h"

#include "creature/Player.h"
#include "lights/LightColors.h"

namespace pelluvia {

SpotLightZone::SpotLightZone() : colorList(LightPalette()) {}

void SpotLightZone::Start() {
  _light = gameObject().GetComponent<Light>();
  if (Player* player = world().FindObjectOfType<Player>(true)) playerTransform = &player->transform();
}

void SpotLightZone::Update() {
  if (!playerTransform) return;
  const bool inside = Contains(playerTransform->position().xy());
  if (inside && !isInside) {
    isInside = true;
    StartCoroutine(changeColor());
  } else if (!inside && isInside) {
    isInside = false;
    StartCoroutine(disableColor());
  }
}

Routine SpotLightZone::changeColor() {
  // Waits as long as the blend to dark takes, so one begun by a recent exit can finish first.
  co_await WaitSeconds{colorDisableDuration};
  if (!isInside || !_light) co_return;
  const Color to = PickNewColor(colorList, _light->color, world().random());
  co_await BlendLightColor(world(), *_light, to, colorChangeDuration, [this] { return !isInside; });
}

Routine SpotLightZone::disableColor() {
  if (!_light) co_return;
  co_await BlendLightColor(world(), *_light, {0, 0, 0, 1}, colorDisableDuration);
}

}  // namespace pelluvia
