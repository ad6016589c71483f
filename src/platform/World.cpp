#include "platform/World.h"

#include "platform/BackgroundWork.h"
#include "platform/http/HttpClient.h"

#include <spdlog/spdlog.h>

#include <cassert>

namespace pelluvia {

World::World(Services services, uint64_t seed) : services_(services), random_(seed) {}

World::~World() {
  for (auto& o : objects_)
    for (auto& c : o->components_) c->OnDestroy();
  objects_.clear();
}

void World::Emit(const std::string& event, nlohmann::json fields) {
  if (services_.events) services_.events->Emit(event, std::move(fields));
}

GameObject& World::CreateObject(std::string name) {
  auto o = std::make_unique<GameObject>(*this, std::move(name));
  o->serial_ = nextSerial_++;
  GameObject& ref = *o;
  objects_.push_back(std::move(o));
  return ref;
}

void World::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  object->destroyed_ = true;
  object->StopAllRoutines();
  for (auto* child : object->transform.children()) Destroy(child);
}

void World::DontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (root->transform.parent()) root = root->transform.parent();
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->persistent_ = true;
    for (auto* c : o->transform.children()) stack.push_back(c);
  }
}

GameObject* World::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* World::FindBySerial(long long serial) const {
  for (auto& o : objects_)
    if (o->serial_ == serial) return o.get();
  return nullptr;
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

void World::LoadScene(const std::string& name) {
  assert(scenes_.count(name) && "LoadScene: register the scene with RegisterScene first");
  pendingScene_ = name;
  // The load waits for the start of the next frame, whose start hooks run before anything draws
  // the new scene; until then the running scene, set up, is what there is to see. One asked for
  // while a scene is being built (from an Awake) waits likewise: the half-built scene must outlive
  // its builder. Only a world's first scene is built at once, having nothing to show before it.
  if (!inFrame_ && !building_ && sceneName_.empty()) ApplySceneLoad();
}

RoutineSlot* World::Schedule(GameObject& owner, Routine routine, const Component* starter) {
  auto handle = routine.Release();
  if (!handle) return nullptr;
  auto slot = std::make_unique<RoutineSlot>();
  slot->world = this;
  slot->root = handle;
  slot->leaf = handle;
  slot->starter = starter;
  handle.promise().slot = slot.get();
  RoutineSlot* raw = slot.get();
  owner.routines_.push_back(std::move(slot));
  if (owner.destroyed_ || !owner.activeInHierarchy()) {
    raw->cancelled = true;
    return raw;
  }
  ResumeSlot(*raw);  // runs at once up to its first wait
  return raw;
}

void World::ResumeSlot(RoutineSlot& slot) {
  slot.kind = WaitKind::None;
  slot.running = true;
  slot.leaf.resume();
  slot.running = false;
}

void World::ResumeRoutines(bool endOfFrame) {
  // Objects created or routines started during this pass wait for the next one.
  const size_t objectCount = objects_.size();
  for (size_t i = 0; i < objectCount; ++i) {
    GameObject* o = objects_[i].get();
    const size_t slotCount = o->routines_.size();
    for (size_t j = 0; j < slotCount; ++j) {
      RoutineSlot& s = *o->routines_[j];
      if (s.cancelled || s.root.done() || s.running) continue;
      bool ready = false;
      switch (s.kind) {
        case WaitKind::Seconds: ready = !endOfFrame && time_.time >= s.until - 1e-9; break;
        case WaitKind::NextFrame: ready = !endOfFrame && time_.frameCount > s.frame; break;
        case WaitKind::EndOfFrame: ready = endOfFrame; break;
        case WaitKind::Until: ready = !endOfFrame && s.ready && s.ready(); break;
        case WaitKind::None: break;
      }
      if (ready) ResumeSlot(s);
    }
  }
  ReapRoutines();
}

void World::ReapRoutines() {
  for (auto& o : objects_) {
    auto& slots = o->routines_;
    for (size_t j = 0; j < slots.size();) {
      RoutineSlot& s = *slots[j];
      if (!s.running && (s.cancelled || s.root.done())) {
        s.root.destroy();
        slots.erase(slots.begin() + static_cast<long>(j));
      } else {
        ++j;
      }
    }
  }
}

template <class Visit>
void World::ForEachLiveComponent(bool activeOnly, Visit visit) {
  // Objects created during the pass wait for the next one; a component that hides or destroys
  // its own object ends the pass over that object.
  const size_t count = objects_.size();
  for (size_t i = 0; i < count; ++i) {
    GameObject* o = objects_[i].get();
    if (o->destroyed_ || (activeOnly && !o->activeInHierarchy())) continue;
    for (size_t j = 0; j < o->components_.size(); ++j) {
      visit(*o->components_[j]);
      if (activeOnly && (o->destroyed_ || !o->activeInHierarchy())) break;
    }
  }
}

void World::RunStarts() {
  ForEachLiveComponent(true, [](Component& c) {
    if (!c.started_ && c.enabled) {
      c.started_ = true;
      c.Start();
    }
  });
}

void World::RunUpdates() {
  ForEachLiveComponent(true, [](Component& c) {
    if (c.started_ && c.enabled) c.Update();
  });
}

void World::RunOverlay() {
  ForEachLiveComponent(true, [](Component& c) {
    if (c.started_ && c.enabled) c.OnGUI();
  });
}

void World::SetPaused(bool paused) {
  ForEachLiveComponent(false, [paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::DestroyNow(GameObject* o) {
  tweens_.Kill(*o);
  for (auto& c : o->components_) c->OnDestroy();
  if (o->transform.parent() && !o->transform.parent()->destroyed_) o->transform.SetParent(nullptr);
}

void World::FlushDestroyed() {
  for (auto& o : objects_) o->removed_.clear();
  bool any = false;
  for (auto& o : objects_)
    if (o->destroyed_) {
      any = true;
      DestroyNow(o.get());
    }
  if (!any) return;
  std::vector<std::unique_ptr<GameObject>> keep;
  std::vector<std::unique_ptr<GameObject>> gone;
  keep.reserve(objects_.size());
  for (auto& o : objects_) (o->destroyed_ ? gone : keep).push_back(std::move(o));
  objects_ = std::move(keep);
  gone.clear();  // frees routines, then components
}

void World::ApplySceneLoad() {
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  for (auto& o : objects_)
    if (!o->persistent()) Destroy(o.get());
  FlushDestroyed();
  sceneName_ = name;
  Emit("scene", {{"name", name}});
  spdlog::info("scene loaded: {}", name);
  building_ = true;
  scenes_[name](*this);
  building_ = false;
}

void World::Step(double deltaTime) {
  inFrame_ = true;
  if (!pendingScene_.empty()) ApplySceneLoad();
  time_.deltaTime = static_cast<float>(deltaTime);
  time_.time += deltaTime;
  time_.frameCount++;
  // Web replies reach their routines at a frame boundary, on this thread.
  if (services_.http) services_.http->Poll();
  if (services_.work) services_.work->Poll();

  RunStarts();
  RunUpdates();
  tweens_.Update(time_.deltaTime);
  ResumeRoutines(false);
  if (physicsStep) physicsStep(time_.deltaTime);
  ResumeRoutines(true);
  for (auto& hook : endOfFrameHooks) hook();
  FlushDestroyed();
  RunOverlay();
  inFrame_ = false;
  pointer_.down = pointer_.up = false;
}

}  // namespace pelluvia
