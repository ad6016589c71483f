// The tank's light modes, in the order the light button steps through them: a warm beam that
// follows the creature with a pool of light on it that widens as it grows; one wide beam whose
// cone swings slowly and whose colour changes every so often; three beams the player recolours
// by tapping under them; four zones that light up while the creature swims in them, with glow
// bursts along its path; and off.
#include <cmath>
#include <optional>

#include "lights/Light4.h"
#include "lights/LightChanger.h"
#include "lights/SpotLight.h"
#include "lights/SpotLight2.h"
#include "lights/SpotLight3.h"
#include "lights/SpotLightTap.h"
#include "lights/SpotLightZone.h"
#include "platform/Light.h"
#include "scenes/EffectTemplates.h"
#include "scenes/SceneParts.h"

namespace pelluvia {

namespace {
constexpr float kTankHalfWidth = 2.8f, kTankHalfHeight = 5;
constexpr float kAbove = SpotLight3::kLightY;  // beams start this high above the tank's centre

// A light mode dims the tank to `ambient` so its lights stand out; the off mode leaves it be.
GameObject& Mode(World& world, const char* name, std::optional<Color> ambient = std::nullopt) {
  GameObject& o = world.CreateObject(name);
  o.SetActive(false);  // the light changer shows the chosen one
  if (ambient) {
    auto& dim = o.AddComponent<Light>();
    dim.type = LightType::Ambient;
    dim.color = *ambient;
  }
  return o;
}

Light& LightAt(World& world, GameObject& mode, const char* name, Vec3 at) {
  GameObject& o = world.CreateObject(name);
  o.transform.SetParent(&mode);
  o.transform.SetPosition(at);
  return o.AddComponent<Light>();
}

Light& Beam(World& world, GameObject& mode, const char* name, float x, float angle, Color color) {
  Light& l = LightAt(world, mode, name, {x, kAbove, SpotLight3::kLightZ});
  l.facing = SpotFacing::Down;
  l.spotAngle = angle;
  l.range = kAbove + kTankHalfHeight + 9;  // fading out on the sand
  l.color = color;
  return l;
}

Light& Pool(World& world, GameObject& mode, const char* name, Vec2 at, float radius, Color color) {
  Light& l = LightAt(world, mode, name, {at.x, at.y, SpotLight::kLightZ});
  l.facing = SpotFacing::IntoTank;
  l.spotAngle = 2 * std::atan(radius / -SpotLight::kLightZ) * 180 / 3.14159265f;
  l.range = 20;
  l.color = color;
  return l;
}

GameObject& FollowMode(World& world, GameObject* player) {
  GameObject& mode = Mode(world, "light_follow", Color{0.5f, 0.52f, 0.6f, 1});
  Light& beam = Beam(world, mode, "SpotLight3", 0, 16, {1, 0.86f, 0.58f, 0.8f});
  beam.gameObject().AddComponent<SpotLight3>().playerObj = player;
  Light& pool = Pool(world, mode, "SpotLight", {0, 0}, 1, {1, 0.82f, 0.55f, 0.34f});
  auto& follow = pool.gameObject().AddComponent<SpotLight>();
  follow.playerObj = player;
  follow.lightSmall = &pool;
  return mode;
}

GameObject& SweepMode(World& world) {
  GameObject& mode = Mode(world, "light_sweep", Color{0.42f, 0.46f, 0.58f, 1});
  Light& beam = Beam(world, mode, "SpotLight2", 0, 12, {0.21960784f, 0.78431374f, 1, 0.85f});
  beam.gameObject().AddComponent<SpotLight2>();
  return mode;
}

GameObject& TapMode(World& world) {
  GameObject& mode = Mode(world, "light_tap", Color{0.4f, 0.44f, 0.56f, 1});
  const float third = 2 * kTankHalfWidth / 3;
  const char* names[] = {"SpotLightTap_left", "SpotLightTap_centre", "SpotLightTap_right"};
  for (int i = 0; i < 3; ++i) {
    const float left = -kTankHalfWidth + third * static_cast<float>(i);
    Light& beam = Beam(world, mode, names[i], left + third / 2, 8, {1, 1, 1, 0.8f});
    auto& tap = beam.gameObject().AddComponent<SpotLightTap>();
    tap.minTapPosX = left;
    tap.maxTapPosX = left + third;
  }
  return mode;
}

GameObject& ZoneMode(World& world, GameObject* player) {
  GameObject& mode = Mode(world, "light_zone", Color{0.34f, 0.38f, 0.5f, 1});
  const char* names[] = {"SpotLightZone_top_left", "SpotLightZone_top_right", "SpotLightZone_bottom_left",
                         "SpotLightZone_bottom_right"};
  for (int i = 0; i < 4; ++i) {
    const float x0 = i % 2 == 0 ? -kTankHalfWidth : 0, y0 = i < 2 ? 0 : -kTankHalfHeight;
    const Vec2 centre{x0 + kTankHalfWidth / 2, y0 + kTankHalfHeight / 2};
    Light& pool = Pool(world, mode, names[i], centre, 1.9f, {0, 0, 0, 0.5f});
    auto& zone = pool.gameObject().AddComponent<SpotLightZone>();
    zone.xMin = x0, zone.xMax = x0 + kTankHalfWidth;
    zone.yMin = y0, zone.yMax = y0 + kTankHalfHeight;
  }
  GameObject& bursts = world.CreateObject("Light4");
  bursts.transform.SetParent(&mode);
  auto& light4 = bursts.AddComponent<Light4>();
  light4.smallEffectPrefab = MakeSmallGlow;
  light4.largeEffectPrefab = MakeLargeGlow;
  light4.playerObj = player;
  return mode;
}
}  // namespace

void BuildLights(World& world, SceneRefs& refs) {
  auto& changer = world.CreateObject("LightChanger").AddComponent<LightChanger>();
  changer.lightObjectList = {&FollowMode(world, refs.player), &SweepMode(world), &TapMode(world),
                             &ZoneMode(world, refs.player), &Mode(world, "light_off")};
  changer.lightButtonText = refs.lightButtonText;
  if (refs.lightButton)
    if (auto* button = refs.lightButton->GetComponent<Button>()) {
      LightChanger* c = &changer;
      button->onClick = [c] { c->progressLightType(); };
    }
}

}  // namespace pelluvia
