// The 2D physics service and the body component game objects carry. Bodies follow their object's
// transform; the service steps at a fixed rate and reports collision begins after each step to the
// components of both objects, never from inside the solver.
#pragma once
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelluvia {

class GameObject;

enum class BodyType { Static, Dynamic };
enum class ColliderShape { Circle, Box };

// How a body moves and what it collides as. The collider is centred on the object and scales with
// it (radius by the larger of |x| and |y| scale, box by |x| and |y|).
struct BodySettings {
  BodyType type = BodyType::Dynamic;
  ColliderShape shape = ColliderShape::Circle;
  float radius = 0.5f;        // circle, at scale 1
  float maxRadius = 1e9f;     // circle: however far the object grows, so it still fits its tank
  Vec2 halfSize{0.5f, 0.5f};  // box, at scale 1
  float mass = 1;             // dynamic bodies: fixed whatever the collider's size
  float linearDamping = 0;
  float angularDamping = 0.05f;
  float gravityScale = 1;
  bool fixedRotation = false;
  float friction = 0.2f;
  float restitution = 0;
};

using BodyId = int32_t;
inline constexpr BodyId kNoBody = -1;

class IPhysics {
 public:
  virtual ~IPhysics() = default;
  // Creates a body at the owner's world position and rotation.
  virtual BodyId CreateBody(GameObject& owner, const BodySettings& settings) = 0;
  virtual void DestroyBody(BodyId body) = 0;
  virtual Vec2 GetVelocity(BodyId body) const = 0;
  virtual void SetVelocity(BodyId body, Vec2 velocity) = 0;
  // A continuous force (world units, newtons) acting through the whole of the next step only.
  virtual void AddForce(BodyId body, Vec2 force) = 0;
  // The object whose collider contains the point, or null; dynamic bodies win over static ones.
  virtual GameObject* OverlapPoint(Vec2 point) const = 0;
  // Advances by one frame: as many fixed steps as the frame time covers.
  virtual void Step(float frameSeconds) = 0;
  virtual float fixedTimeStep() const = 0;
  virtual void SetGravity(Vec2 gravity) = 0;
};

// The physics body of one object, created on first use with the settings in place then.
class Rigidbody2D : public Component {
 public:
  BodySettings settings;

  void Start() override { id(); }
  void OnDestroy() override;

  Vec2 velocity() const;
  void velocity(Vec2 v);
  void AddForce(Vec2 force);
  BodyId id() const;

 private:
  IPhysics* physics() const;
  mutable BodyId id_ = kNoBody;
};

}  // namespace pelluvia
