// Base of every behaviour attached to a scene object. The world calls the hooks in the frame
// order: Awake (once, when added), Start (once, before the first Update), Update, routines,
// physics and collision reports, end of frame, overlay.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/Routine.h"

namespace pelluvia {

class GameObject;
class World;
struct Transform;

struct Collision {
  GameObject* other = nullptr;
  std::string tag;  // the other object's tag
};

class Component {
 public:
  virtual ~Component() = default;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnCollisionEnter(const Collision&) {}
  // The immediate-mode overlay pass, once a frame after the end of frame (the fader advances here).
  virtual void OnGUI() {}
  // Adds this component's part of a headless snapshot ("dump").
  virtual void Inspect(nlohmann::json& /*snapshot*/) const {}

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  bool enabled = true;

  // Starts a delayed routine owned by this component's object. It runs at once up to its
  // first wait; it ends when the object is destroyed or hidden.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  bool started_ = false;
};

}  // namespace pelluvia
