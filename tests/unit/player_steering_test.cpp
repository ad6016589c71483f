// The creature's steering and state changes in a small world of its own: real Box2D, a seeded
// random source, a real preference store, and the push picture set by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

#include "care/FoodManager.h"
#include "creature/Player.h"
#include "platform/SqlitePreferences.h"
#include "platform/physics/Box2DPhysics.h"

namespace pelluvia {

// Steps the creature in a seeded world with real physics and checks how it picks goals, turns,
// pushes, brakes, bounces and answers taps. PlayerTestAccess lets a test run one steering step
// alone, while the rest goes through World::Step. SetUp builds the scene and runs one frame. The
// tables that move the creature call Settle for each row, because rows share one world and speed,
// turn and flags would carry over. Settle leaves moveTimer, goalPos and the food list as they are,
// so tests that depend on them set them.
struct PlayerTestAccess {
  static float Theta(Player& p) { return p.GetTheta(); }
  static void MoveToFood(Player& p) { p.StartMoveToFood(); }
  static void MoveToTap(Player& p) { p.StartMoveToTapPos(); }
  static void EndMove(Player& p) { p.EndMove(); }
  static float Magnification(Player& p) { return p.GetAddForceMagnification(); }
};

namespace {
using Access = PlayerTestAccess;
constexpr float kDt = 1.0f / 60.0f;

class PlayerWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pelluvia_player_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    prefs_ = std::make_unique<SqlitePreferences>((dir_ / "prefs.sqlite").string());
    prefs_->SetInt("playerType", 1);  // a creature exists: the start step takes the quiet branch
    Services s;
    s.prefs = prefs_.get();
    s.physics = &physics_;
    // The fixed seed makes the random turn, goals and timers repeat from run to run.
    world_ = std::make_unique<World>(s, 42);
    // World::Step drives the physics through this hook; calling physics_.Step directly moves the
    // bodies without updating any component.
    world_->physicsStep = [this](float dt) { physics_.Step(dt); };

    GameObject& care = world_->CreateObject("FoodManager");
    food_ = &care.AddComponent<FoodManager>();
    food_->enabled = false;  // the list only: no hunger clock in this world

    GameObject& o = world_->CreateObject("player");
    o.transform.localScale = {0.6f, 0.6f, 0.6f};  // force magnification 1
    auto& body = o.AddComponent<Rigidbody2D>();
    body.settings.gravityScale = 0;
    body.settings.fixedRotation = true;
    body.settings.radius = 0.4f;
    body.settings.mass = 0.15f;
    player_ = &o.AddComponent<Player>();
    GameObject& picture = world_->CreateObject("sprite");
    picture.transform.SetParent(&o);
    sprite_ = &picture.AddComponent<Sprite>();
    sprite_->picture = "kumanomi_0";
    player_->spriteObj = &picture;
    // Pellet distances are measured from this child, not from the creature's centre.
    GameObject& mouth = world_->CreateObject("mouse_pos");
    mouth.transform.SetParent(&o);
    mouth.transform.localPosition = {0, 0.3f, 0};
    player_->tapEffectPrefab = [](World& w) {
      GameObject& r = w.CreateObject("tap_effect");
      return &r;
    };

    world_->Step(kDt);  // runs the start step (random turn and first push)
    // Undoes that random turn and push.
    Settle();
  }

  void TearDown() override {
    // The world's services point into prefs_, so the world must go first.
    world_.reset();
    prefs_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The creature at rest at the origin, facing up, still.
  void Settle() {
    body().velocity({0, 0});
    player_->transform().localPosition = {0, 0, 0};
    player_->transform().SetRotation(0);
    player_->isMoving = false;
    player_->isMoveToTapPos = false;
    // Steering steps called outside World::Step still read the frame time, so it is set here for
    // one frame's worth of turn and brake.
    world_->time().deltaTime = kDt;
  }

  Rigidbody2D& body() { return *player_->gameObject().GetComponent<Rigidbody2D>(); }

  // A point at `distance` from the creature, `degrees` counter-clockwise of its heading (up).
  static Vec3 Off(float degrees, float distance) {
    // Cosine and sine count from the right while the heading is up, hence the 90: Off(0, 2) is (0,
    // 2) and Off(90, 2) is (-2, 0), to the left.
    float r = (degrees + 90) * std::numbers::pi_v<float> / 180;
    return {distance * std::cos(r), distance * std::sin(r), 0};
  }

  GameObject* Pellet(Vec3 at) {
    GameObject& p = world_->CreateObject("food");
    p.transform.localPosition = at;
    // FoodManager is disabled, so the list is filled by hand.
    food_->foodObjList.push_back(&p);
    return &p;
  }

  int CountNamed(const std::string& name) {
    int n = 0;
    // Destroyed objects can still be in the list and must not count.
    for (auto& o : world_->objects())
      if (!o->destroyed() && o->name == name) ++n;
    return n;
  }

  std::filesystem::path dir_;
  std::unique_ptr<SqlitePreferences> prefs_;
  Box2DPhysics physics_;
  std::unique_ptr<World> world_;
  FoodManager* food_ = nullptr;
  Player* player_ = nullptr;
  Sprite* sprite_ = nullptr;
};

TEST_F(PlayerWorld, ChoosesTheNearestPelletAndTreatsDistanceZeroAsNoChoice) {
  struct Case {
    const char* what;
    std::vector<Vec2> offsetsFromMouth;
    size_t chosen;
  };
  // A best distance of 0 reads as nothing chosen yet. With distances 1, 0 and 4.24 the second
  // pellet beats the first, then the third replaces it because the best is 0, so index 2 wins.
  // Only a strictly smaller distance wins otherwise, which keeps the earlier of equals.
  const Case cases[] = {
      {"nearer second", {{1, 1}, {0.5f, 0}}, 1},
      {"nearer first", {{0.2f, 0}, {1, 1}, {0.5f, 0.5f}}, 0},
      {"equal distances: the earlier", {{1, 0}, {0, 1}, {-1, 0}}, 0},
      {"first at distance 0 is replaced by the next", {{0, 0}, {2, 2}}, 1},
      {"a later one at distance 0 is taken, as 0 beats any best", {{1, 0}, {0, 0}}, 1},
      {"and the next one replaces it again", {{1, 0}, {0, 0}, {3, 3}}, 2},
      {"a lone pellet at distance 0 stays the choice", {{0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settle();
    for (GameObject* p : food_->foodObjList) world_->Destroy(p);
    // Destroyed pellets must leave the list too, or the next choice would still consider them.
    food_->foodObjList.clear();
    Vec3 mouth = world_->Find("mouse_pos")->transform.position();
    std::vector<GameObject*> pellets;
    // The depth of 0.5 differs from the mouth's, yet the rows at distance 0 hold, so depth does
    // not count in the choice. It does have to arrive in goalPos.
    for (Vec2 d : c.offsetsFromMouth) pellets.push_back(Pellet({mouth.x + d.x, mouth.y + d.y, 0.5f}));
    Access::MoveToFood(*player_);
    EXPECT_EQ(player_->goalPos, pellets[c.chosen]->transform.position());
  }
}

TEST_F(PlayerWorld, SteeringPushesWithinFifteenDegreesOnThePushPictureAndBrakesHardBeyond) {
  struct Case {
    float degrees;
    const char* picture;
    enum { Push, Brake, Nothing } expect;
  };
  // The angle decides first: beyond 15 degrees it brakes on either picture. Within 15 it pushes
  // only on exactly "kumanomi_12", capital letters included, and otherwise leaves the speed alone.
  const Case cases[] = {
      {0, "kumanomi_12", Case::Push},     {14.9f, "kumanomi_12", Case::Push},
      {-14.9f, "kumanomi_12", Case::Push}, {15.1f, "kumanomi_12", Case::Brake},
      {-100, "kumanomi_12", Case::Brake}, {170, "kumanomi_11", Case::Brake},
      {10, "kumanomi_11", Case::Nothing},  {10, "Kumanomi_12", Case::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " " << c.picture);
    Settle();
    sprite_->picture = c.picture;
    // Not along the heading, so the checks below see both parts of the speed scaled alike.
    body().velocity({0.3f, 1});
    player_->tapGoalPos = Off(c.degrees, 2);
    Access::MoveToTap(*player_);
    Vec2 v = body().velocity();
    switch (c.expect) {
      case Case::Push:
        // A push first cuts the old speed to a tenth; its force does not show until the physics
        // steps.
        EXPECT_NEAR(v.x, 0.03f, 1e-6);
        EXPECT_NEAR(v.y, 0.1f, 1e-6);
        break;
      case Case::Brake:
        // One frame of braking keeps 1 - 0.5/60 of the speed, so 1 becomes about 0.9917.
        EXPECT_NEAR(v.x, 0.3f * (1 - 0.5f * kDt), 1e-6);
        EXPECT_NEAR(v.y, 1 * (1 - 0.5f * kDt), 1e-6);
        break;
      case Case::Nothing:
        EXPECT_NEAR(v.x, 0.3f, 1e-6);
        EXPECT_NEAR(v.y, 1, 1e-6);
        break;
    }
    // The fast turn goes towards the goal, by at most 60 degrees a second.
    float turned = player_->transform().rotation();
    // 60 degrees a second is 1 degree in this frame.
    EXPECT_LE(std::fabs(turned), 60 * kDt + 1e-5);
    // A positive product means the turn and the goal lie on the same side; straight ahead there is
    // no side to compare.
    if (std::fabs(c.degrees) > 0.5f) {
      EXPECT_GT(turned * c.degrees, 0);
    }
  }
}

TEST_F(PlayerWorld, SteeringPushIsAForceThroughTheNextStepAlongTheHeading) {
  sprite_->picture = "kumanomi_12";
  player_->tapGoalPos = {0, 3, 0};
  Access::MoveToTap(*player_);
  // Physics alone, so the creature's own update cannot change the speed before it is read.
  physics_.Step(kDt);
  Vec2 v = body().velocity();
  // 15 N x m = 1 on 0.15 kg through one 1/60 s step.
  EXPECT_NEAR(v.x, 0, 1e-4);
  // 15 / 0.15 / 60 gives about 1.667 units a second from rest.
  EXPECT_NEAR(v.y, 15.0f * Access::Magnification(*player_) / 0.15f * kDt, 1e-3);
}

TEST_F(PlayerWorld, RestPushWaitsForTheGoalWithinNinetyDegreesAndThePushPicture) {
  struct Case {
    float degrees;
    const char* picture;
    bool pushes;
  };
  const Case cases[] = {
      {30, "kumanomi_12", true}, {-89, "kumanomi_12", true},  {90.5f, "kumanomi_12", false},
      {120, "kumanomi_12", false}, {180, "kumanomi_12", false}, {30, "kumanomi_13", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " " << c.picture);
    Settle();
    sprite_->picture = c.picture;
    player_->goalPos = Off(c.degrees, 2);
    // Less than a frame, so the timer runs out within the next step.
    player_->moveTimer = 0.001f;
    world_->Step(kDt);
    EXPECT_EQ(player_->isMoving, c.pushes);
    if (c.pushes) {
      // A push starts a stroke of 5 to 10 s, drawn after the countdown of this frame.
      EXPECT_GE(player_->moveTimer, 5.0f);
      EXPECT_LE(player_->moveTimer, 10.0f);
    } else {
      EXPECT_LT(player_->moveTimer, 0.0f);  // keeps falling; the test repeats every frame
      world_->Step(kDt);
      // Two frames take the timer from 0.001 to about -0.032; a refused push must not reset it.
      EXPECT_LT(player_->moveTimer, -kDt);
      EXPECT_FALSE(player_->isMoving);
    }
  }
}

TEST_F(PlayerWorld, StrokeEndsWhenItsTimerRunsOutWithANewGoalInsideTheBox) {
  player_->isMoving = true;
  player_->moveTimer = 0.01f;
  world_->Step(kDt);
  EXPECT_FALSE(player_->isMoving);
  EXPECT_GE(player_->moveTimer, 3.0f);
  EXPECT_LE(player_->moveTimer, 6.0f);
  // Half the creature's size, 0.3, is kept from the walls: x stays within -2.5 to 2.5 and y within
  // -3.7 to 4.2.
  float h = 0.5f * 0.6f;
  EXPECT_GE(player_->goalPos.x, h - 2.8f);
  EXPECT_LE(player_->goalPos.x, 2.8f - h);
  EXPECT_GE(player_->goalPos.y, h - 4.0f);
  EXPECT_LE(player_->goalPos.y, 4.5f - h);
  EXPECT_FLOAT_EQ(player_->goalPos.z, -0.1f);
}

TEST_F(PlayerWorld, WallTouchBouncesOnlyDuringAStroke) {
  struct Case {
    bool moving;
    const char* tag;
    bool bounces;
  };
  // A bounce needs both a stroke under way and the tag "wall" in exactly that spelling.
  const Case cases[] = {{true, "wall", true}, {false, "wall", false}, {true, "food", false}, {true, "Wall", false}};
  GameObject& other = world_->CreateObject("other");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.moving << " " << c.tag);
    Settle();
    player_->isMoving = c.moving;
    // Outside the 3 to 6 s of a new rest, so a redrawn timer cannot be mistaken for the old one.
    player_->moveTimer = 7.5f;
    player_->goalPos = {1, 1, -0.1f};
    body().velocity({0, 2});
    other.tag = c.tag;
    player_->OnCollisionEnter(Collision{&other, c.tag});
    if (c.bounces) {
      EXPECT_FALSE(player_->isMoving);
      EXPECT_GE(player_->moveTimer, 3.0f);
      EXPECT_LE(player_->moveTimer, 6.0f);
      // The speed drops from 2 to a tenth at once, while the push away from the wall waits for the
      // physics step.
      EXPECT_NEAR(body().velocity().y, 0.2f, 1e-6);
      physics_.Step(kDt);
      EXPECT_LT(body().velocity().y, 0.2f);  // pushed backwards
    } else {
      EXPECT_EQ(player_->isMoving, c.moving);
      EXPECT_EQ(player_->moveTimer, 7.5f);
      EXPECT_EQ(player_->goalPos, (Vec3{1, 1, -0.1f}));
      EXPECT_NEAR(body().velocity().y, 2, 1e-6);
    }
  }
}

TEST_F(PlayerWorld, BoxWallReportsTheCollisionAfterTheStep) {
  GameObject& wall = world_->CreateObject("wall");
  wall.tag = "wall";
  // With a half height of 0.5 the wall's lower edge is at y = 1, which the creature's centre must
  // not reach.
  wall.transform.localPosition = {0, 1.5f, 0};
  auto& body = wall.AddComponent<Rigidbody2D>();
  body.settings.type = BodyType::Static;
  body.settings.shape = ColliderShape::Box;
  body.settings.halfSize = {3, 0.5f};
  world_->Step(kDt);  // the wall's body is made at its start
  Settle();
  player_->isMoving = true;
  // Far longer than the 60 frames below, so only the collision can end the stroke.
  player_->moveTimer = 100;
  // The local body is the wall's and hides the fixture's method, hence this->.
  this->body().velocity({0, 3});
  for (int i = 0; i < 60 && player_->isMoving; ++i) world_->Step(kDt);
  EXPECT_FALSE(player_->isMoving);
  EXPECT_LT(player_->transform().position().y, 1.0f);
}

TEST_F(PlayerWorld, TapMoveEndsCloserThanPointThree) {
  struct Case {
    float distance;
    bool ends;
  };
  for (Case c : {Case{0.29f, true}, Case{0, true}, Case{0.31f, false}, Case{2, false}}) {
    SCOPED_TRACE(c.distance);
    Settle();
    player_->isMoveToTapPos = true;
    player_->tapGoalPos = Off(45, c.distance);
    // A marker no random goal can equal: it must be replaced by a new goal when the move ends, or
    // by the tapped point while it goes on.
    player_->goalPos = {9, 9, 9};
    world_->Step(kDt);
    EXPECT_EQ(player_->isMoveToTapPos, !c.ends);
    if (c.ends) {
      EXPECT_NE(player_->goalPos, (Vec3{9, 9, 9}));
      EXPECT_FLOAT_EQ(player_->goalPos.z, -0.1f);
    } else {
      EXPECT_EQ(player_->goalPos, player_->tapGoalPos);
    }
  }
}

TEST_F(PlayerWorld, TapWhileFoodIsInTheTankMakesOnlyTheRipple) {
  struct Case {
    bool food;
    bool tapMove;
  };
  for (Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.food);
    Settle();
    food_->foodObjList.clear();
    if (c.food) Pellet({2, 2, 0});
    world_->Step(kDt);  // the frame update sees the food (or not)
    // Ripples of the row before may still be there, so only the difference counts.
    int ripples = CountNamed("tap_effect");
    PointerState& pointer = world_->pointer();
    pointer.up = true;
    pointer.world = {1.5f, -2};
    player_->OnUserTap();
    // Cleared by hand, so the next row's frame does not see the same tap again.
    pointer.up = false;
    EXPECT_EQ(CountNamed("tap_effect"), ripples + 1);
    EXPECT_EQ(world_->Find("tap_effect")->transform.position(), (Vec3{1.5f, -2, 0}));
    EXPECT_EQ(player_->isMoveToTapPos, c.tapMove);
    if (c.tapMove) {
      EXPECT_EQ(player_->tapGoalPos, (Vec3{1.5f, -2, 0}));
    }
  }
}

TEST(TapSquash, FactorRunsFromSmallestToFullSizeAndNeverLeavesItsRange) {
  struct Case {
    float scaleX, q;
  };
  // The factor is 0.85 + 0.12 * t, where t = 0.8 * scaleX / 5.3 + 0.2 is held between 0 and 1. For
  // 2.65, t is 0.6 and the factor 0.922; 8 is held at 1, giving 0.97, and -10 at 0, giving 0.85.
  for (Case c : {Case{0, 0.874f}, Case{5.3f, 0.97f}, Case{8, 0.97f}, Case{2.65f, 0.922f}, Case{0.6f, 0.88487f},
                 Case{-1, 0.85f + 0.12f * (0.8f * -1 / 5.3f + 0.2f)}, Case{-10, 0.85f}}) {
    SCOPED_TRACE(c.scaleX);
    float q = Player::TapSquashFactor(c.scaleX);
    EXPECT_NEAR(q, c.q, 1e-4);
    EXPECT_GE(q, 0.85f);
    EXPECT_LE(q, 0.97f);
  }
}

TEST_F(PlayerWorld, TapOnTheCreatureSquashesItsPictureThenSpringsBack) {
  const float q = Player::TapSquashFactor(0.6f);
  GameObject& picture = *player_->spriteObj;
  PointerState& pointer = world_->pointer();
  pointer.down = true;
  pointer.world = {0.05f, 0.05f};  // inside the collider
  world_->Step(kDt);
  for (int i = 0; i < 6; ++i) world_->Step(kDt);
  // After 7 frames, about 0.12 s, the picture stands at its smallest.
  EXPECT_NEAR(picture.transform.localScale.x, q, 1e-4);
  EXPECT_NEAR(picture.transform.localScale.y, q, 1e-4);
  EXPECT_FLOAT_EQ(picture.transform.localScale.z, 1);
  bool overshot = false;
  // Another 1.1 s covers the whole spring back. The overshoot is gathered over all its frames,
  // since the scale ends at exactly 1 again.
  for (int i = 0; i < 66; ++i) {
    world_->Step(kDt);
    overshot = overshot || picture.transform.localScale.x > 1.0001f;
  }
  EXPECT_TRUE(overshot);  // the elastic curve passes its end value
  EXPECT_FLOAT_EQ(picture.transform.localScale.x, 1);
  EXPECT_FLOAT_EQ(picture.transform.localScale.y, 1);
}

TEST_F(PlayerWorld, TapBesideTheCreatureDoesNotSquash) {
  PointerState& pointer = world_->pointer();
  pointer.down = true;
  // About 2.1 units from the centre, far outside the collider's radius of 0.4.
  pointer.world = {1.5f, 1.5f};
  for (int i = 0; i < 6; ++i) world_->Step(kDt);
  EXPECT_EQ(player_->spriteObj->transform.localScale, (Vec3{1, 1, 1}));
}

TEST_F(PlayerWorld, WithoutASpeciesTheCreatureNeitherSteersNorReactsToATap) {
  // The start step already ran with species 1, so this also shows that the stored value is looked
  // up again later.
  prefs_->SetInt("playerType", 0);
  sprite_->picture = "kumanomi_12";
  // All that would normally set it off is ready: push picture, timer about to run out, goal 10
  // degrees off, food and a tap. An unchanged timer means that even the countdown stands still.
  player_->moveTimer = 0.001f;
  player_->goalPos = Off(10, 2);
  Pellet({1, 1, 0});
  PointerState& pointer = world_->pointer();
  pointer.down = true;
  pointer.world = {0.05f, 0.05f};
  for (int i = 0; i < 10; ++i) world_->Step(kDt);
  EXPECT_FALSE(player_->isMoving);
  EXPECT_FLOAT_EQ(player_->moveTimer, 0.001f);
  EXPECT_EQ(player_->goalPos, Off(10, 2));
  EXPECT_FLOAT_EQ(player_->transform().rotation(), 0);
  EXPECT_EQ(player_->spriteObj->transform.localScale, (Vec3{1, 1, 1}));
}

TEST_F(PlayerWorld, ThetaIsTheSignedAngleToTheGoalAndZeroOnTheCreatureItself) {
  struct Case {
    float degrees;
    float distance;
    float theta;
  };
  // At 1e-30 the squared distance underflows to 0 in a float, so dividing by the length would give
  // NaN; such a goal must count as lying on the creature.
  for (Case c : {Case{0, 1, 0}, Case{90, 1, 90}, Case{-90, 2, -90}, Case{45, 0.5f, 45}, Case{-135, 3, -135},
                 Case{0, 0, 0}, Case{0, 1e-30f, 0}}) {
    SCOPED_TRACE(testing::Message() << c.degrees << " at " << c.distance);
    player_->goalPos = Off(c.degrees, c.distance);
    float t = Access::Theta(*player_);
    EXPECT_FALSE(std::isnan(t));
    EXPECT_NEAR(t, c.theta, 1e-3);
  }
  // Straight behind, rounding may give either sign, so only the size is checked.
  player_->goalPos = Off(180, 1);
  EXPECT_NEAR(std::fabs(Access::Theta(*player_)), 180, 1e-3);
}

TEST_F(PlayerWorld, EatingEndsTheMoveWithANewRandomGoal) {
  player_->isMoving = true;
  // Both the timer and the goal's depth start outside what a new rest can draw, so old values
  // would fail the checks.
  player_->moveTimer = 8;
  player_->goalPos = {5, 5, 5};
  player_->FoodEatEnd();
  EXPECT_FALSE(player_->isMoving);
  EXPECT_GE(player_->moveTimer, 3.0f);
  EXPECT_LE(player_->moveTimer, 6.0f);
  EXPECT_FLOAT_EQ(player_->goalPos.z, -0.1f);
}

}  // namespace
}  // namespace pelluvia
