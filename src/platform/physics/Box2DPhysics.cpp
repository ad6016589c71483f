/*
 * Runs a Box2D world in fixed steps and keeps it in line with the game's objects. Step turns frame
 * time into whole steps; each pushes game transforms into the bodies, advances the world, pulls
 * dynamic bodies back into their objects and then delivers the contacts that began. A BodyId
 * indexes the slot that ties an owner to its body, and fixtures carry that id so contacts and
 * queries can find the slot again. Slots hold plain pointers to owners and read them on every
 * step, so a body must be destroyed before its owner's memory goes.
 */
#include "platform/physics/Box2DPhysics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/GameObject.h"

namespace pelluvia {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

struct Slot {
  GameObject* owner = nullptr;
  b2Body* body = nullptr;
  b2Fixture* fixture = nullptr;
  BodySettings settings;
  Vec2 colliderScale{0, 0};
  // The transform as this service last wrote or read it: a difference means game code moved it.
  Vec3 syncedPosition;
  float syncedRotation = 0;
};

Vec2 ColliderScale(const GameObject& o) {
  Vec3 s = o.transform.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y)};
}

// A growing creature changes its scale a little every half second. Rebuilding the collider drops
// its contacts (a wall being touched would report a fresh begin), so only a visible change counts.
bool ScaleMoved(Vec2 built, Vec2 now) {
  // The tolerance is one percent of the scale at the last build, not at the last frame, so slow
  // growth adds up until it counts: built at 1.0, a scale of 1.005 is ignored and 1.02 rebuilds.
  // The 0.001 floor keeps the tolerance above zero for a collapsed object.
  auto moved = [](float a, float b) { return std::fabs(a - b) > 0.01f * std::max(a, 0.001f); };
  return moved(built.x, now.x) || moved(built.y, now.y);
}
}  // namespace

struct Box2DPhysics::Impl : b2ContactListener {
  b2World world{b2Vec2(0, -9.81f)};
  std::vector<Slot> slots;           // index = BodyId; freed slots have no body
  std::vector<BodyId> freeIds;
  std::vector<std::pair<BodyId, BodyId>> begins;  // gathered during a step
  double accumulator = 0;
  long long steps = 0;

  Impl() { world.SetContactListener(this); }

  // Box2D calls this inside world.Step, while the world is locked and bodies cannot be created or
  // destroyed. Only the ids are noted here; Deliver runs the game's callbacks afterwards.
  void BeginContact(b2Contact* contact) override {
    auto a = static_cast<BodyId>(contact->GetFixtureA()->GetUserData().pointer) - 1;
    auto b = static_cast<BodyId>(contact->GetFixtureB()->GetUserData().pointer) - 1;
    begins.emplace_back(a, b);
  }

  Slot& At(BodyId id) {
    assert(id >= 0 && static_cast<size_t>(id) < slots.size() && slots[id].body && "physics: unknown body id");
    return slots[static_cast<size_t>(id)];
  }

  void BuildFixture(BodyId id) {
    Slot& s = At(id);
    if (s.fixture) s.body->DestroyFixture(s.fixture);
    s.colliderScale = ColliderScale(*s.owner);
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    // A circle cannot stretch, so the larger axis decides: radius 0.5 at scale (2, 1) becomes 1.0,
    // if maxRadius allows it. A box scales each axis by itself.
    if (s.settings.shape == ColliderShape::Circle) {
      // A collapsed object still keeps a tiny collider so the body stays valid.
      circle.m_radius = std::clamp(s.settings.radius * std::max(s.colliderScale.x, s.colliderScale.y), 0.001f,
                                   s.settings.maxRadius);
      def.shape = &circle;
    } else {
      box.SetAsBox(std::max(s.settings.halfSize.x * s.colliderScale.x, 0.001f),
                   std::max(s.settings.halfSize.y * s.colliderScale.y, 0.001f));
      def.shape = &box;
    }
    def.density = 1;
    def.friction = s.settings.friction;
    def.restitution = s.settings.restitution;
    // Stored as id plus one, so that body 0 does not look like a fixture with no user data.
    // BeginContact and OverlapPoint subtract the one again.
    def.userData.pointer = static_cast<uintptr_t>(id + 1);
    s.fixture = s.body->CreateFixture(&def);
    if (s.settings.type == BodyType::Dynamic) {
      // The mass is a setting of the body, not of its size.
      b2MassData mass;
      s.fixture->GetMassData(&mass);
      // Inertia scales along with the mass. A box with half sizes 1 and 0.5 weighs 2 at density 1;
      // with a mass setting of 6 the scale is 3, so its inertia triples. This has to follow
      // CreateFixture, which recomputes the body's mass from density.
      float scale = mass.mass > 0 ? s.settings.mass / mass.mass : 0;
      mass.mass = s.settings.mass;
      mass.I *= scale;
      s.body->SetMassData(&mass);
    }
  }

  void PushTransforms() {
    for (BodyId id = 0; id < static_cast<BodyId>(slots.size()); ++id) {
      Slot& s = slots[static_cast<size_t>(id)];
      if (!s.body) continue;
      bool active = s.owner->activeInHierarchy() && !s.owner->destroyed();
      // Disabling a body makes Box2D drop its contacts, so an object switched back on while
      // touching another reports a fresh begin.
      if (s.body->IsEnabled() != active) s.body->SetEnabled(active);
      // The synced values stay as they were while the object is inactive, so a move made in that
      // time is still noticed once it is active again.
      if (!active) continue;
      Vec3 p = s.owner->transform.position();
      float r = s.owner->transform.rotation();
      // Exact comparison works because PullTransforms records what the transform itself returns.
      // An object that game code left alone compares equal, and its body is not repositioned.
      if (!(p == s.syncedPosition) || r != s.syncedRotation) {
        s.body->SetTransform(b2Vec2(p.x, p.y), r * kDegToRad);
        s.syncedPosition = p;
        s.syncedRotation = r;
      }
      if (ScaleMoved(s.colliderScale, ColliderScale(*s.owner))) BuildFixture(id);
    }
  }

  void PullTransforms() {
    for (Slot& s : slots) {
      if (!s.body || s.settings.type != BodyType::Dynamic || !s.body->IsEnabled()) continue;
      Transform& t = s.owner->transform;
      b2Vec2 p = s.body->GetPosition();
      // The simulation is flat, so z stays whatever the game set.
      t.SetPosition({p.x, p.y, t.position().z});
      if (!s.settings.fixedRotation) t.SetRotation(s.body->GetAngle() / kDegToRad);
      // Read back from the transform, not taken from the body: any rounding on the way through it
      // would otherwise look like a move by game code in the next push.
      s.syncedPosition = t.position();
      s.syncedRotation = t.rotation();
    }
  }

  void Deliver() {
    std::vector<std::pair<BodyId, BodyId>> now;
    // Emptying begins before any callback runs leaves it ready for the next step and keeps the
    // list being walked out of reach.
    now.swap(begins);
    for (auto [a, b] : now) {
      GameObject* oa = Owner(a);
      GameObject* ob = Owner(b);
      if (!oa || !ob) continue;  // one of them went during the step
      Report(*oa, *ob);
      // The first report may have destroyed either body, so both are looked up again before the
      // other side hears of it.
      if (Owner(a) && Owner(b)) Report(*ob, *oa);
    }
  }

  GameObject* Owner(BodyId id) const {
    if (id < 0 || static_cast<size_t>(id) >= slots.size()) return nullptr;
    const Slot& s = slots[static_cast<size_t>(id)];
    return s.body ? s.owner : nullptr;
  }

  static void Report(GameObject& self, GameObject& other) {
    if (self.destroyed()) return;
    Collision c{&other, other.tag};
    // Indexed, with the size read afresh each time, because a callback may add components and so
    // move the list's storage.
    for (size_t i = 0; i < self.components().size(); ++i) {
      Component* comp = self.components()[i].get();
      if (comp->enabled) comp->OnCollisionEnter(c);
    }
  }

  void FixedStep() {
    PushTransforms();
    world.Step(kFixedStep, kVelocityIterations, kPositionIterations);
    ++steps;
    PullTransforms();
    // Comes last, when the world is unlocked and transforms are current, so callbacks may create
    // and destroy bodies.
    Deliver();
  }
};

Box2DPhysics::Box2DPhysics() : impl_(std::make_unique<Impl>()) {}
Box2DPhysics::~Box2DPhysics() = default;

BodyId Box2DPhysics::CreateBody(GameObject& owner, const BodySettings& settings) {
  BodyId id;
  if (!impl_->freeIds.empty()) {
    // Lowest free id first keeps the slot order, and so the step, the same run after run.
    auto it = std::min_element(impl_->freeIds.begin(), impl_->freeIds.end());
    id = *it;
    impl_->freeIds.erase(it);
  } else {
    id = static_cast<BodyId>(impl_->slots.size());
    impl_->slots.emplace_back();
  }
  Slot& s = impl_->slots[static_cast<size_t>(id)];
  s = Slot{};
  s.owner = &owner;
  s.settings = settings;
  s.syncedPosition = owner.transform.position();
  s.syncedRotation = owner.transform.rotation();

  b2BodyDef def;
  def.type = settings.type == BodyType::Dynamic ? b2_dynamicBody : b2_staticBody;
  // The body starts at the transform just recorded as synced, so the next push moves it only if
  // game code has changed the transform since.
  def.position.Set(s.syncedPosition.x, s.syncedPosition.y);
  def.angle = s.syncedRotation * kDegToRad;
  def.linearDamping = settings.linearDamping;
  def.angularDamping = settings.angularDamping;
  def.gravityScale = settings.gravityScale;
  def.fixedRotation = settings.fixedRotation;
  def.allowSleep = false;  // game code scales velocities directly every frame
  s.body = impl_->world.CreateBody(&def);
  impl_->BuildFixture(id);
  return id;
}

void Box2DPhysics::DestroyBody(BodyId body) {
  Slot& s = impl_->At(body);
  impl_->world.DestroyBody(s.body);
  // Clearing the body marks the id as free: Owner gives null for it, which makes Deliver skip
  // contacts already gathered for this body.
  s = Slot{};
  impl_->freeIds.push_back(body);
}

Vec2 Box2DPhysics::GetVelocity(BodyId body) const {
  b2Vec2 v = impl_->At(body).body->GetLinearVelocity();
  return {v.x, v.y};
}

void Box2DPhysics::SetVelocity(BodyId body, Vec2 velocity) {
  impl_->At(body).body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

void Box2DPhysics::AddForce(BodyId body, Vec2 force) {
  // Box2D keeps the force until the end of the next step, then clears it.
  impl_->At(body).body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

GameObject* Box2DPhysics::OverlapPoint(Vec2 point) const {
  struct Query : b2QueryCallback {
    b2Vec2 p;
    std::vector<b2Fixture*> hits;
    bool ReportFixture(b2Fixture* f) override {
      if (f->TestPoint(p)) hits.push_back(f);
      return true;
    }
  } q;
  impl_->PushTransforms();  // the query sees objects where game code put them this frame
  q.p = b2Vec2(point.x, point.y);
  b2AABB box;
  // The query needs an area, so the point is widened a little each way. That only finds
  // candidates; TestPoint decides with the exact point.
  box.lowerBound = q.p - b2Vec2(0.001f, 0.001f);
  box.upperBound = q.p + b2Vec2(0.001f, 0.001f);
  impl_->world.QueryAABB(&q, box);
  BodyId best = kNoBody;
  bool bestDynamic = false;
  for (b2Fixture* f : q.hits) {
    auto id = static_cast<BodyId>(f->GetUserData().pointer) - 1;
    bool dynamic = f->GetBody()->GetType() == b2_dynamicBody;
    // A dynamic body beats a static one, and then the lower id wins, so the answer does not depend
    // on the order Box2D reports hits. Static 1, dynamic 5 and dynamic 3 give 3.
    if (best == kNoBody || (dynamic && !bestDynamic) || (dynamic == bestDynamic && id < best)) {
      best = id;
      bestDynamic = dynamic;
    }
  }
  return impl_->Owner(best);
}

void Box2DPhysics::Step(float frameSeconds) {
  // Time short of a whole step is carried over: a frame worth two and a half steps runs two, if
  // the limit allows, and leaves half a step for the next frame.
  impl_->accumulator += frameSeconds;
  int n = 0;
  // The small slack absorbs float rounding of a frame time equal to the step.
  while (impl_->accumulator + 1e-6 >= kFixedStep) {
    if (n == kMaxStepsPerFrame) {
      // Once the limit is reached with a step still due, the remaining time is dropped. After a
      // long stall the game falls behind the clock instead of owing ever more steps to later
      // frames.
      impl_->accumulator = 0;
      break;
    }
    impl_->FixedStep();
    impl_->accumulator -= kFixedStep;
    ++n;
  }
}

void Box2DPhysics::SetGravity(Vec2 gravity) { impl_->world.SetGravity(b2Vec2(gravity.x, gravity.y)); }

long long Box2DPhysics::stepCount() const { return impl_->steps; }

}  // namespace pelluvia
