// The physics service over real Box2D: the fixed step, forces for one step, transforms both ways,
// collision begins delivered after the step with the other's tag, and the point query.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/physics/Box2DPhysics.h"

namespace pelluvia {
namespace {

// Appends each collision begin instead of overwriting the last, so a begin delivered twice would
// show as a second tag and fail the comparison with a one-element list.
struct Recorder : Component {
  std::vector<std::string> tags;
  std::vector<long long> frames;
  void OnCollisionEnter(const Collision& c) override {
    tags.push_back(c.tag);
    frames.push_back(world().time().frameCount);
  }
};

class PhysicsWorld : public ::testing::Test {
 protected:
  // The world steps physics through its physicsStep hook, so a test only calls world->Step. The
  // hook captures this fixture and the services hold a pointer to physics; both must outlive the
  // world.
  PhysicsWorld() {
    Services s;
    s.physics = &physics;
    world = std::make_unique<World>(s, 1);
    world->physicsStep = [this](float dt) { physics.Step(dt); };
  }
  // Ends the world while physics is still alive, because the world's services point at it.
  ~PhysicsWorld() override { world.reset(); }

  // The settings are assigned after AddComponent has returned, so they count from the first
  // world->Step onward. Tests step once before they rely on the body.
  GameObject& Body(const char* name, Vec3 at, BodySettings settings) {
    GameObject& o = world->CreateObject(name);
    o.transform.localPosition = at;
    o.AddComponent<Rigidbody2D>().settings = settings;
    return o;
  }
  // Without gravity or turning, the velocity changes only through what a test applies or a contact
  // does, which keeps the expected numbers simple.
  static BodySettings Floating() {
    BodySettings s;
    s.gravityScale = 0;
    s.fixedRotation = true;
    s.mass = 0.5f;
    s.radius = 0.25f;
    return s;
  }
  static BodySettings Wall(Vec2 half) {
    BodySettings s;
    s.type = BodyType::Static;
    s.shape = ColliderShape::Box;
    s.halfSize = half;
    return s;
  }

  Box2DPhysics physics;
  std::unique_ptr<World> world;
};

TEST_F(PhysicsWorld, FixedStepsFollowTheFrameTimeWhateverTheFrameRate) {
  struct Case {
    double frame;
    int frames;
    long long steps;
  };
  long long before = physics.stepCount();
  // At 60 steps a second, a 1/30 s frame takes two steps and a 1/120 s frame one every second
  // frame. A 0.5 s frame would ask for 30, so two capped frames give 2 x 8 = 16.
  for (Case c : {Case{1.0 / 60, 60, 60}, Case{1.0 / 30, 30, 60}, Case{1.0 / 120, 120, 60}, Case{0.5, 2, 16}}) {
    SCOPED_TRACE(c.frame);
    for (int i = 0; i < c.frames; ++i) world->Step(c.frame);
    EXPECT_EQ(physics.stepCount() - before, c.steps);  // a half-second frame is capped at 8 steps
    before = physics.stepCount();
  }
}

TEST_F(PhysicsWorld, ForceActsThroughOneStepOnlyAndMassIsKeptWhenTheObjectGrows) {
  GameObject& o = Body("swimmer", {0, 0, 0}, Floating());
  world->Step(1.0 / 60);
  auto* body = o.GetComponent<Rigidbody2D>();
  o.transform.localScale = {4, 4, 4};  // a bigger collider, the same mass
  body->AddForce({0, 30});
  world->Step(1.0 / 60);
  // Force over mass times the step: 30 / 0.5 / 60 = 1 unit a second. A mass that followed the
  // collider's area would be 16 times as large at scale 4, and the speed a sixteenth of this.
  EXPECT_NEAR(body->velocity().y, 30 / 0.5f / 60, 1e-4);
  world->Step(1.0 / 60);
  EXPECT_NEAR(body->velocity().y, 30 / 0.5f / 60, 1e-4);  // no damping, no further force
  EXPECT_GT(o.transform.position().y, 0);
}

TEST_F(PhysicsWorld, GameCodeMovesAndTurnsTheBodyAndTheStepWritesItBack) {
  GameObject& o = Body("swimmer", {0, 0, 0.5f}, Floating());
  world->Step(1.0 / 60);
  o.transform.localPosition = {1, 2, 0.5f};
  o.transform.SetRotation(30);
  o.GetComponent<Rigidbody2D>()->velocity({6, 0});
  world->Step(1.0 / 60);
  // One step at 6 units a second from the x that game code set: 1 + 6 / 60 = 1.1. Box2D knows only
  // x and y, so z must come through the write-back unchanged.
  EXPECT_NEAR(o.transform.position().x, 1.1f, 1e-4);
  EXPECT_NEAR(o.transform.position().y, 2, 1e-4);
  EXPECT_FLOAT_EQ(o.transform.position().z, 0.5f);
  EXPECT_FLOAT_EQ(o.transform.rotation(), 30);  // fixed rotation: only game code turns it
}

TEST_F(PhysicsWorld, CollisionBeginReachesBothObjectsOnceWithTheOthersTag) {
  GameObject& wall = Body("wall", {2, 0, 0}, Wall({0.5f, 3}));
  wall.tag = "wall";
  auto& wallSeen = wall.AddComponent<Recorder>();
  GameObject& ball = Body("ball", {0, 0, 0}, Floating());
  ball.tag = "Player";
  auto& ballSeen = ball.AddComponent<Recorder>();
  world->Step(1.0 / 60);
  ball.GetComponent<Rigidbody2D>()->velocity({3, 0});
  // The wall's near face is at 2 - 0.5 = 1.5 and the ball's radius is 0.25, so they touch with the
  // ball at about 1.25, after some 25 steps. The remaining steps give a repeated begin time to
  // show.
  for (int i = 0; i < 120; ++i) world->Step(1.0 / 60);
  EXPECT_EQ(ballSeen.tags, std::vector<std::string>{"wall"});
  EXPECT_EQ(wallSeen.tags, std::vector<std::string>{"Player"});
  EXPECT_LT(ball.transform.position().x, 1.5f);  // never through the wall
}

TEST_F(PhysicsWorld, PointQueryAnswersTheColliderOwnerPreferringTheMovingOne) {
  GameObject& wall = Body("wall", {0, 0, 0}, Wall({3, 3}));
  GameObject& ball = Body("ball", {1, 1, 0}, Floating());
  world->Step(1.0 / 60);
  ball.transform.localPosition = {1, 1, 0};  // the solver has pushed it out of the wall a little
  struct Case {
    Vec2 at;
    GameObject* hit;
  };
  // The first point is about 0.14 from the ball's centre, inside its 0.25 radius, and also inside
  // the wall, so it tests the preference. The second lies in the wall alone, the third in neither.
  for (Case c : {Case{{1.1f, 1.1f}, &ball}, Case{{-1, -1}, &wall}, Case{{5, 5}, nullptr}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    EXPECT_EQ(physics.OverlapPoint(c.at), c.hit);
  }
  ball.transform.localPosition = {-2, -2, 0};  // seen at once, before the next step
  EXPECT_EQ(physics.OverlapPoint({-2, -2}), &ball);
}

TEST_F(PhysicsWorld, DestroyedObjectTakesItsBodyWithIt) {
  GameObject& ball = Body("ball", {0, 0, 0}, Floating());
  world->Step(1.0 / 60);
  world->Destroy(&ball);
  world->Step(1.0 / 60);
  // The same spot is asked before and after a new body is placed there, so a body left behind by
  // the destroyed object could not go unnoticed.
  EXPECT_EQ(physics.OverlapPoint({0, 0}), nullptr);
  GameObject& next = Body("next", {0, 0, 0}, Floating());
  world->Step(1.0 / 60);
  EXPECT_EQ(physics.OverlapPoint({0, 0}), &next);
}

}  // namespace
}  // namespace pelluvia
