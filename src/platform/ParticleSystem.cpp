/*
 * Simulates and shades short-lived specks. Start releases the burst, and each Update moves the
 * specks, drops the expired ones and then feeds the timed stream through the same Emit. Colour and
 * size aren't stored: ColorOf and SizeOf work them out from a speck's age when asked.
 */
#include "platform/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace pelluvia {

Color ParticleSystem::ColorOf(const Speck& s) const {
  // A speck with no lifetime counts as fully aged, which also avoids dividing by zero.
  const float t = s.lifetime > 0 ? std::clamp(s.age / s.lifetime, 0.0f, 1.0f) : 1.0f;
  return {Lerp(startColor.r, endColor.r, t), Lerp(startColor.g, endColor.g, t), Lerp(startColor.b, endColor.b, t),
          Lerp(startColor.a, endColor.a, t)};
}

float ParticleSystem::SizeOf(const Speck& s) const {
  const float t = s.lifetime > 0 ? std::clamp(s.age / s.lifetime, 0.0f, 1.0f) : 1.0f;
  return s.size * Lerp(1.0f, endSize, t);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  // Not started yet: its burst is still to come.
  if (!started_ || !specks_.empty() || emitted_ < emitSeconds) return true;
  if (!withChildren) return false;
  for (GameObject* child : gameObject().transform.children())
    for (auto& c : child->components())
      if (auto* p = dynamic_cast<const ParticleSystem*>(c.get()); p && p->IsAlive(true)) return true;
  return false;
}

void ParticleSystem::Start() {
  started_ = true;
  Emit(burst);
}

void ParticleSystem::Emit(int count) {
  Random& random = world().random();
  const Vec2 origin = transform().position().xy();
  constexpr float kTurn = 6.2831853f;
  for (int i = 0; i < count; ++i) {
    Speck s;
    const float angle = random.Range(0.0f, kTurn), speed = random.Range(speedMin, speedMax);
    s.position = origin;
    s.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    s.lifetime = random.Range(lifetimeMin, lifetimeMax);
    s.size = random.Range(sizeMin, sizeMax);
    specks_.push_back(s);
  }
}

void ParticleSystem::Update() {
  const float dt = world().time().deltaTime;
  // Held at zero because a long frame would otherwise reverse the specks: at damping 1.5 that
  // starts beyond 2/3 s.
  const float keep = std::max(0.0f, 1.0f - damping * dt);
  for (Speck& s : specks_) {
    s.age += dt;
    s.velocity = (s.velocity + drift * dt) * keep;
    s.position = s.position + s.velocity * dt;
  }
  std::erase_if(specks_, [](const Speck& s) { return s.age >= s.lifetime; });
  if (emitted_ < emitSeconds) {
    // The last step is cut short so the stream covers emitSeconds exactly, whatever the frame
    // length.
    const float step = std::min(dt, emitSeconds - emitted_);
    emitted_ += step;
    owed_ += rate * step;
    // The fraction carries over: rate 10 and steps of 0.25 s owe 2.5, emit 2, then owe 3.0 and
    // emit 3.
    const int whole = static_cast<int>(owed_);
    owed_ -= static_cast<float>(whole);
    Emit(whole);
  }
}

}  // namespace pelluvia
