/*
 * Places objects in the world through their parent chain and manages the components and routines
 * each object owns. World values are not cached: each read walks up the parents, so moving a
 * parent moves everything below it. Routines are stopped by marking their slots cancelled, and
 * removed components are set aside, so code that is still running is not freed under itself.
 */
#include "platform/GameObject.h"

#include <cmath>
#include <numbers>

#include "platform/World.h"

namespace pelluvia {

namespace {
Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * std::numbers::pi_v<float> / 180.0f;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// Scales, then rotates, then adds the parent's position. With a parent at (10, 0), scale 2 and
// rotation 90, local (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec3 Transform::position() const {
  if (!parent_) return localPosition;
  const Transform& p = parent_->transform;
  Vec3 ps = p.lossyScale();
  Vec2 scaled{localPosition.x * ps.x, localPosition.y * ps.y};
  Vec2 r = Rotate(scaled, p.rotation());
  Vec3 pp = p.position();
  return {pp.x + r.x, pp.y + r.y, pp.z + localPosition.z * ps.z};
}

void Transform::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  const Transform& p = parent_->transform;
  Vec3 pp = p.position();
  Vec3 ps = p.lossyScale();
  Vec2 r = Rotate({world.x - pp.x, world.y - pp.y}, -p.rotation());
  // Undoes position() in reverse order. An axis the parent scales to zero has no inverse, so its
  // local value becomes 0 instead of a division by zero.
  localPosition = {ps.x != 0 ? r.x / ps.x : 0, ps.y != 0 ? r.y / ps.y : 0,
                   ps.z != 0 ? (world.z - pp.z) / ps.z : 0};
}

float Transform::rotation() const { return parent_ ? parent_->transform.rotation() + localRotation : localRotation; }

void Transform::SetRotation(float worldDegrees) {
  // Under a parent at 90 degrees, a world rotation of 30 stores -60; angles are not wrapped.
  localRotation = parent_ ? worldDegrees - parent_->transform.rotation() : worldDegrees;
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale;
  Vec3 p = parent_->transform.lossyScale();
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

Vec2 Transform::up() const { return Rotate({0, 1}, rotation()); }

// Keeps the local values, so the object's world position, rotation and scale can jump. The new
// parent must not be this object or one below it, or the walks up the chain would not end.
void Transform::SetParent(GameObject* parent) {
  if (parent_ == parent) return;
  if (parent_) {
    auto& siblings = parent_->transform.children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), owner_), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->transform.children_.push_back(owner_);
}

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(world) { transform.owner_ = this; }

GameObject::~GameObject() {
  // Routines first: their frames may refer to components.
  for (auto& slot : routines_)
    if (slot->root) slot->root.destroy();
  routines_.clear();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->transform.parent())
    if (!o->active_) return false;
  return true;
}

// Changes only this object's own flag: children keep theirs and show again with it, but their
// cancelled routines are not restarted.
void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (!active) {
    // Hiding an object ends its routines and those of everything below it.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      o->StopAllRoutines();
      for (auto* c : o->transform.children()) stack.push_back(c);
    }
  }
}

bool GameObject::persistent() const {
  for (const GameObject* o = this; o; o = o->transform.parent())
    if (o->persistent_) return true;
  return false;
}

void GameObject::StopAllRoutines() {
  for (auto& slot : routines_) slot->cancelled = true;
}

// The owner is set and the component stored before Awake, so Awake can already reach its object
// and find itself there. The raw pointer stays valid if Awake adds components and the vector
// reallocates.
void GameObject::Attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  raw->Awake();
}

void GameObject::RemoveComponent(Component* c) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() == c) {
      for (auto& slot : routines_)
        if (slot->starter == c) slot->cancelled = true;
      // Moved rather than freed, so a component can remove itself from inside one of its own
      // methods.
      removed_.push_back(std::move(*it));
      components_.erase(it);
      return;
    }
  }
}

// A destroyed child is not returned, but its own children are still searched.
GameObject* GameObject::FindChild(const std::string& childName) const {
  for (auto* child : transform.children()) {
    if (child->name == childName && !child->destroyed_) return child;
    if (auto* deeper = child->FindChild(childName)) return deeper;
  }
  return nullptr;
}

Transform& Component::transform() const { return object_->transform; }
World& Component::world() const { return object_->world(); }

void Component::StartCoroutine(Routine routine) { object_->world().Schedule(*object_, std::move(routine), this); }
// Stops the routines of the whole object, including those its other components started.
void Component::StopAllCoroutines() { object_->StopAllRoutines(); }

}  // namespace pelluvia
