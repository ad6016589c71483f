// The engine context: one world holds the scene objects, game time, the platform services, the
// tween service and random numbers, and steps a frame in the fixed order of the engine.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace pelluvia {

using SceneBuilder = std::function<void(World&)>;
// An object template: builds one object (with children and components) in the world.
using Template = std::function<GameObject*(World&)>;

class World {
 public:
  explicit World(Services services, uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Services& services() { return services_; }
  const Services& services() const { return services_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  TweenService& tweens() { return tweens_; }
  PointerState& pointer() { return pointer_; }
  void Emit(const std::string& event, nlohmann::json fields = nlohmann::json::object());

  // Objects
  GameObject& CreateObject(std::string name);
  GameObject* Instantiate(const Template& t) { return t ? t(*this) : nullptr; }
  void Destroy(GameObject* object);  // deferred to the end of the frame, children included
  void DontDestroyOnLoad(GameObject& object);
  GameObject* Find(const std::string& name) const;  // active objects only
  GameObject* FindBySerial(long long serial) const;  // any live object, active or not
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy())) continue;
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy())) continue;
      for (auto& c : o->components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Scenes: registered by name; a load replaces every object not kept across loads at the start of
  // the next frame, just before the new scene's start hooks, so no frame shows a scene that has not
  // started. A world's first scene is built at once.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  void LoadScene(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // A load was asked for: the next step replaces the scene.
  bool scenePending() const { return !pendingScene_.empty(); }

  // One frame of `deltaTime` seconds.
  void Step(double deltaTime);
  // Application pause and resume reports, delivered to every component.
  void SetPaused(bool paused);
  // Asks the back end to end the application after this frame.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Hooks a back end runs inside the frame: after routines (physics), at end of frame (captures).
  std::function<void(float)> physicsStep;
  std::vector<std::function<void()>> endOfFrameHooks;

  // Routine plumbing used by Component.
  RoutineSlot* Schedule(GameObject& owner, Routine routine, const Component* starter = nullptr);

 private:
  friend class GameObject;
  template <class Visit>
  void ForEachLiveComponent(bool activeOnly, Visit visit);
  void RunStarts();
  void RunUpdates();
  void RunOverlay();
  void ResumeRoutines(bool endOfFrame);
  void ResumeSlot(RoutineSlot& slot);
  void ReapRoutines();
  void FlushDestroyed();
  void ApplySceneLoad();
  void DestroyNow(GameObject* o);

  Services services_;
  Time time_;
  Random random_;
  TweenService tweens_;
  PointerState pointer_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::map<std::string, SceneBuilder> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  long long nextSerial_ = 1;
  bool quitRequested_ = false;
  bool inFrame_ = false;
  bool building_ = false;
};

// A reference to a component that may be gone by the time it is used (dialog and timer callbacks
// that outlive a scene load): Get() answers null once its object was destroyed.
template <class T>
class ComponentRef {
 public:
  ComponentRef() = default;
  explicit ComponentRef(T* c) : world_(c ? &c->world() : nullptr), serial_(c ? c->gameObject().serial() : 0), ptr_(c) {}
  T* Get() const {
    if (!world_) return nullptr;
    GameObject* o = world_->FindBySerial(serial_);
    return o && !o->destroyed() ? ptr_ : nullptr;
  }

 private:
  World* world_ = nullptr;
  long long serial_ = 0;
  T* ptr_ = nullptr;
};

}  // namespace pelluvia
