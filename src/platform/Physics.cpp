/*
 * Ties a component to a body in the world's physics service. The body is made by whichever call
 * first needs its id, so velocity and AddForce work even before Start.
 */
#include "platform/Physics.h"

#include <cassert>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace pelluvia {

IPhysics* Rigidbody2D::physics() const { return world().services().physics; }

BodyId Rigidbody2D::id() const {
  if (id_ == kNoBody) {
    IPhysics* p = physics();
    assert(p && "Rigidbody2D: the back end gives this world no physics service");
    id_ = p->CreateBody(gameObject(), settings);
  }
  return id_;
}

void Rigidbody2D::OnDestroy() {
  // With no body made, the service isn't touched.
  if (id_ != kNoBody) physics()->DestroyBody(id_);
  id_ = kNoBody;
}

Vec2 Rigidbody2D::velocity() const { return physics()->GetVelocity(id()); }
void Rigidbody2D::velocity(Vec2 v) { physics()->SetVelocity(id(), v); }
void Rigidbody2D::AddForce(Vec2 force) { physics()->AddForce(id(), force); }

}  // namespace pelluvia
