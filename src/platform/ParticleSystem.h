// Short-lived glowing specks: a burst when the object starts, then a steady stream for a while if
// asked, each speck moved, shrunk and faded by game time and drawn as an additive picture.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelluvia {

class ParticleSystem : public Component {
 public:
  std::string picture = "glow";  // white with soft alpha; tinted by the speck's colour
  int burst = 12;                // specks emitted when the system starts
  float emitSeconds = 0;         // then `rate` specks a second for this long
  float rate = 0;
  float lifetimeMin = 0.6f, lifetimeMax = 1.2f;  // seconds
  float speedMin = 0.2f, speedMax = 0.8f;        // world units a second, in a random direction
  float sizeMin = 0.1f, sizeMax = 0.25f;         // world units across at birth
  float endSize = 0.4f;          // size at the end of a speck's life, as a share of its birth size
  Vec2 drift{0, 0.3f};           // world units a second added to every speck's speed each second
  float damping = 1.5f;          // share of its speed a speck loses each second
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};

  struct Speck {
    Vec2 position, velocity;  // world units
    float age = 0, lifetime = 1, size = 0.1f;
  };
  const std::vector<Speck>& specks() const { return specks_; }
  Color ColorOf(const Speck& s) const;
  float SizeOf(const Speck& s) const;  // world units across now

  // Still emitting or with specks alive; with children, the same asked of every system below.
  bool IsAlive(bool withChildren = true) const;
  void Start() override;
  void Update() override;

 private:
  void Emit(int count);
  std::vector<Speck> specks_;
  float emitted_ = 0;    // seconds of the stream so far
  float owed_ = 0;       // specks of the stream not yet emitted
  bool started_ = false;
};

}  // namespace pelluvia
