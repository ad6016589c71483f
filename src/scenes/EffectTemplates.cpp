#include "scenes/EffectTemplates.h"

#include "lights/EffectRemoval.h"
#include "platform/Animator.h"
#include "platform/ParticleSystem.h"

namespace pelluvia {

namespace {
constexpr Color kSpeck{0.7f, 0.95f, 1, 0.9f};
constexpr Color kSpeckGone{0.45f, 0.75f, 1, 0};

// Specks that rise a little as they slow and fade to a pale blue.
struct Spray {
  int burst;
  Vec2 lifetime, speed, size;  // each from .x to .y
  float rise, damping;
  Color color;
};
void Specks(GameObject& o, const Spray& s) {
  auto& p = o.AddComponent<ParticleSystem>();
  p.burst = s.burst;
  p.lifetimeMin = s.lifetime.x, p.lifetimeMax = s.lifetime.y;
  p.speedMin = s.speed.x, p.speedMax = s.speed.y;
  p.sizeMin = s.size.x, p.sizeMax = s.size.y;
  p.drift = {0, s.rise};
  p.damping = s.damping;
  p.startColor = s.color;
  p.endColor = kSpeckGone;
}

Sprite& Glow(GameObject& o, const char* picture, float size, Color color) {
  auto& s = o.AddComponent<Sprite>();
  s.picture = picture;
  s.additive = true;
  s.layer = SortingLayer::Effect;
  s.size = {size, size};
  s.color = color;
  return s;
}
}  // namespace

// A glint that flares and fades, and a few specks that rise from it; gone when the specks are.
GameObject* MakeSmallGlow(World& world) {
  GameObject& o = world.CreateObject("glow_small");
  Specks(o, {10, {0.7f, 1.3f}, {0.15f, 0.6f}, {0.12f, 0.3f}, 0.35f, 1.2f, kSpeck});
  o.AddComponent<Particle>();

  GameObject& flash = world.CreateObject("glow_small_flash");
  flash.transform.SetParent(&o);
  Glow(flash, "glow_spark", 0.9f, {0.8f, 0.95f, 1, 0});
  flash.AddComponent<SelfDestroy>();
  auto& clip = flash.AddComponent<Animator>();
  clip.keys = {{0, 0.3f, 0}, {0.12f, 1, 0.95f}, {0.6f, 1.3f, 0}};
  clip.events = {{0.6f, [](GameObject& self) { self.GetComponent<SelfDestroy>()->ExecDestroy(); }}};
  return &o;
}

// A ring of light that widens and fades round the creature, with a spray of specks; the ring's
// animation ends the whole effect, the spray ends itself a little before.
GameObject* MakeLargeGlow(World& world) {
  GameObject& o = world.CreateObject("glow_large");
  Glow(o, "glow_ring", 2.4f, {0.85f, 0.95f, 1, 0});
  o.AddComponent<Animation>();
  auto& clip = o.AddComponent<Animator>();
  clip.keys = {{0, 0.2f, 0}, {0.15f, 0.7f, 1}, {1.2f, 1.6f, 0}};
  clip.events = {{1.6f, [](GameObject& self) { self.GetComponent<Animation>()->OnAnimationFinish(); }}};

  GameObject& spray = world.CreateObject("glow_large_specks");
  spray.transform.SetParent(&o);
  Specks(spray, {28, {0.8f, 1.4f}, {0.6f, 1.6f}, {0.1f, 0.28f}, 0.25f, 1.4f, {1, 0.97f, 0.85f, 0.95f}});
  spray.AddComponent<AutoDestroy>().destroyWait = 1.5f;
  return &o;
}

}  // namespace pelluvia
