// The physics service over Box2D 2.4: a fixed 1/60 s step driven by an accumulator, bodies synced
// with their objects' transforms around each step, collision begins gathered during the step and
// delivered to the objects' components after it. Same inputs, same results.
#pragma once
#include <memory>

#include "platform/Physics.h"

namespace pelluvia {

class Box2DPhysics : public IPhysics {
 public:
  static constexpr float kFixedStep = 1.0f / 60.0f;
  static constexpr int kMaxStepsPerFrame = 8;  // a long frame drops the rest rather than spiral

  Box2DPhysics();
  ~Box2DPhysics() override;
  Box2DPhysics(const Box2DPhysics&) = delete;
  Box2DPhysics& operator=(const Box2DPhysics&) = delete;

  BodyId CreateBody(GameObject& owner, const BodySettings& settings) override;
  void DestroyBody(BodyId body) override;
  Vec2 GetVelocity(BodyId body) const override;
  void SetVelocity(BodyId body, Vec2 velocity) override;
  void AddForce(BodyId body, Vec2 force) override;
  GameObject* OverlapPoint(Vec2 point) const override;
  void Step(float frameSeconds) override;
  float fixedTimeStep() const override { return kFixedStep; }
  void SetGravity(Vec2 gravity) override;

  long long stepCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelluvia
