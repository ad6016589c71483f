// A scene object: name, tag, active flag, transform (with parent and children) and components.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace pelluvia {

struct Transform {
  Vec3 localPosition;
  float localRotation = 0;  // degrees about the screen axis, counter-clockwise
  Vec3 localScale{1, 1, 1};

  // World-space values through the parent chain (scale and rotation compose, no shear).
  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void SetParent(GameObject* parent);
  // The direction the object faces (its local +y) in world space.
  Vec2 up() const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
};

class GameObject {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  Transform transform;

  World& world() const { return world_; }
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool destroyed() const { return destroyed_; }
  // Kept across scene loads: marked itself, or below a marked object.
  bool persistent() const;
  long long serial() const { return serial_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  void RemoveComponent(Component* c);  // takes effect at once; the component is freed at end of frame

  // A child by name, searched depth-first through the hierarchy ("a/b" paths are not supported).
  GameObject* FindChild(const std::string& childName) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  std::vector<std::unique_ptr<RoutineSlot>>& routines() { return routines_; }
  void StopAllRoutines();

 private:
  friend class World;
  void Attach(std::unique_ptr<Component> c);

  World& world_;
  bool active_ = true;
  bool destroyed_ = false;
  bool persistent_ = false;
  long long serial_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<Component>> removed_;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto* child : transform.children())
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

}  // namespace pelluvia
