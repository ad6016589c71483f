/*
 * Steers the creature toward one goal at a time: food first, then a tapped point, otherwise a
 * random spot. Each mode sets goalPos, GetTheta() measures the angle to it, Turn() rotates by a
 * limited step and Push() supplies the thrust. Free swimming alternates between a stroke
 * (isMoving) and a turning rest, both timed by moveTimer. Outside the start and wall bounces,
 * pushes in Update() wait for the animation to show kPushPicture.
 */
#include "creature/Player.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "care/FoodManager.h"

namespace pelluvia {

namespace {
constexpr const char* kPushPicture = "kumanomi_12";
}  // namespace

void Player::Start() {
  foodManager = world().FindObjectOfType<FoodManager>();
  rigidbody2D = gameObject().GetComponent<Rigidbody2D>();
  spriteRenderer = gameObject().GetComponentInChildren<Sprite>();
  // Must come last, because IdentityStart() already pushes the body found above.
  IdentityStart();
}

void Player::Update() {
  isMoveToFood = false;
  // Type 0 means that no creature exists, so neither steering nor the tap squash runs.
  if (GetPlayerType() == 0) return;

  const float dt = world().time().deltaTime;
  // Food cancels a pending tap goal for good. While isFoodEatEndWait is set, food is ignored; the
  // next free stroke below clears the flag.
  if (foodManager->IsFoodExist() && !isFoodEatEndWait) {
    StartMoveToFood();
    isMoveToTapPos = false;
    isMoveToFood = true;
  } else if (isMoveToTapPos) {
    Vec3 p = transform().position();
    if (Length({tapGoalPos.x - p.x, tapGoalPos.y - p.y}) < 0.3f) {
      isMoveToTapPos = false;
      EndMove();
    } else {
      StartMoveToTapPos();
    }
  } else if (!isMoving || isFoodEatEndWait) {
    float theta = GetTheta();
    LookAtGoal(theta);
    DownSpeed();
    moveTimer -= dt;
    // A new stroke needs the rest to be over, the goal in the front half and the push picture
    // showing. Until all three hold, the creature goes on turning and slowing.
    if (moveTimer <= 0 && std::fabs(theta) < 90 && IsCanAddForwardForce()) {
      GoFoward();
      isFoodEatEndWait = false;
    }
  } else {
    moveTimer -= dt;
    if (moveTimer <= 0) EndMove();
  }

  const PointerState& pointer = world().pointer();
  if (pointer.down) {
    tapPos = {pointer.world.x, pointer.world.y, 0};
    IPhysics* physics = world().services().physics;
    // Only a press on this very object plays the squash; steering toward taps is set separately in
    // OnUserTap().
    if (physics && physics->OverlapPoint({tapPos.x, tapPos.y}) == &gameObject()) StartCoroutine(PlayTapEffect());
  }
}

void Player::OnCollisionEnter(const Collision& collision) {
  Log::Info("OnCollisionEnter2D isMoving: {}", isMoving ? "True" : "False");
  // Walls matter only during a stroke. The backward push comes first, then EndMove() starts a rest
  // and picks a new goal.
  if (isMoving && collision.tag == "wall") {
    GoBack();
    EndMove();
  }
}

void Player::Inspect(nlohmann::json& snapshot) const {
  Vec3 p = transform().position();
  Vec3 s = transform().localScale;
  snapshot["creature"] = {{"x", p.x}, {"y", p.y}, {"rotation", transform().rotation()}, {"scale", {s.x, s.y, s.z}}};
}

void Player::OnUserTap() {
  const PointerState& pointer = world().pointer();
  if (pointer.held || pointer.up) tapPos = {pointer.world.x, pointer.world.y, 0};
  if (GameObject* effect = world().Instantiate(tapEffectPrefab)) {
    effect->transform.SetPosition({tapPos.x, tapPos.y, 0});
    effect->transform.SetRotation(0);
  }
  // During a food chase the tap effect still appears, but the tapped point is not taken as a goal.
  if (!isMoveToFood) {
    isMoveToTapPos = true;
    tapGoalPos = tapPos;
  }
}

float Player::TapSquashFactor(float scaleX) {
  // Smaller creatures squash more: scale 2.65 gives k = 0.5, t = 0.6 and a factor of 0.922, while
  // 5.3 and above stay at 0.97.
  float k = std::min(scaleX / 5.3f, 1.0f);
  float t = std::clamp(k + (1 - k) / 5, 0.0f, 1.0f);
  return 0.85f + 0.12f * t;
}

Routine Player::PlayTapEffect() {
  float q = TapSquashFactor(transform().localScale.x);
  GameObject* sprite = spriteObj;
  TweenService& tweens = world().tweens();
  tweens.Scale(*sprite, sprite->transform.localScale, {q, q, 1}, 0.1f, Ease::OutQuad);
  co_await WaitSeconds{0.1};
  tweens.Scale(*sprite, sprite->transform.localScale, {1, 1, 1}, 1.0f, Ease::OutElastic);
  co_await WaitSeconds{1.0};
}

// Pushes and braking

float Player::GetAddForceMagnification() const { return transform().localScale.x / 3 + 0.8f; }

void Player::Push(float strength) {
  // Keeping only a tenth of the old velocity stops repeated pushes from piling up. At x scale 3
  // the magnification is 1.8, so strength 10 becomes a force of 18; a negative strength pushes
  // backward.
  rigidbody2D->velocity(rigidbody2D->velocity() * 0.1f);
  rigidbody2D->AddForce(transform().up() * (strength * GetAddForceMagnification()));
}

void Player::GoFoward() {
  isMoving = true;
  Push(world().random().Range(7.5f, 15.0f));
  moveTimer = world().random().Range(5.0f, 10.0f);
}

void Player::StartMoveRandom() {
  Log::Info("StartMoveRandom");
  isMoving = true;
  Push(world().random().Range(10.0f, 15.0f));
}

void Player::GoBack() { Push(world().random().Range(-7.5f, -3.5f)); }

void Player::DownSpeed() { rigidbody2D->velocity(rigidbody2D->velocity() * (1 - 0.05f * world().time().deltaTime)); }

void Player::DownSpeedFast() { rigidbody2D->velocity(rigidbody2D->velocity() * (1 - 0.5f * world().time().deltaTime)); }

bool Player::IsCanAddForwardForce() const { return spriteRenderer && spriteRenderer->picture == kPushPicture; }

// Strokes and goals

void Player::EndMove() {
  Log::Info("EndMove");
  isMoving = false;
  isAfteroodFirstRandomMove = false;
  moveTimer = world().random().Range(3.0f, 6.0f);
  DecideRandomGoal();
}

void Player::SetMoveTimer() { moveTimer = world().random().Range(3.0f, 6.0f); }

void Player::DecideRandomGoal() {
  // Half the scale is kept as a margin to the bounds: at y scale 2, h is 1, so x lies in -1.8 to
  // 1.8 and y in -3 to 3.5.
  float h = 0.5f * transform().localScale.y;
  float x = world().random().Range(h - 2.8f, 2.8f - h);
  float y = world().random().Range(h - 4.0f, 4.5f - h);
  goalPos = {x, y, -0.1f};
}

// Turning

float Player::Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Rounding can carry a cosine just past 1, for which acos would return NaN.
float Player::Acosf(float a) { return std::acos(std::clamp(a, -1.0f, 1.0f)); }

// Signed angle in degrees from the heading to the goal, positive counterclockwise: heading (0, 1)
// with the goal directly to the left gives +90.
float Player::GetTheta() const {
  Vec3 p = transform().position();
  Vec2 u = transform().up();
  Vec2 d{goalPos.x - p.x, goalPos.y - p.y};
  float lengths = Length(d) * Length(u);
  // A goal on the creature itself has no direction: it counts as straight ahead.
  if (!(lengths > 0) || !std::isfinite(lengths)) return 0;
  float c = (d.x * u.x + d.y * u.y) / lengths;
  if (std::isnan(c)) return 0;
  float a = Acosf(c);
  if (d.y * u.x - d.x * u.y < 0) a = -a;
  return a * 180 / 3.1415927f;
}

void Player::Turn(float rot, float minRate, float maxRate) {
  float rate = world().random().Range(minRate, maxRate);
  // Rate is in degrees per second, divided by the magnification so that large creatures turn more
  // slowly; the floor of 1 keeps small ones from exceeding the rate. At rate 20, dt 0.1 and x
  // scale 3.6 the step is 1 degree. The clamp below prevents turning past the goal.
  float s = rate * world().time().deltaTime / std::max(GetAddForceMagnification(), 1.0f);
  float r = transform().rotation() + std::clamp(rot, -s, s);
  // Kept within one turn so the angle stays precise however long the creature swims.
  if (r >= 180 || r < -180) r -= 360 * std::floor((r + 180) / 360);
  transform().SetRotation(r);
}

void Player::LookAtGoal(float rot) { Turn(rot, 10, 20); }

void Player::LookAtGoalImmideiately(float rot) { Turn(rot, 30, 60); }

// Food and tap steering

void Player::SteerTowardsGoal() {
  float theta = GetTheta();
  LookAtGoalImmideiately(theta);
  // More than 15 degrees off, it brakes while turning, since a push would drive it along the wrong
  // heading.
  if (std::fabs(theta) > 15) {
    DownSpeedFast();
  } else if (IsCanAddForwardForce()) {
    Push(15);
  }
}

void Player::StartMoveToFood() {
  const std::vector<GameObject*>& pellets = foodManager->GetFoodObjList();
  // front() needs a nonempty list; Update() calls this only after IsFoodExist().
  GameObject* choice = pellets.front();
  float best = 0;  // 0: nothing chosen yet
  // Nearness is measured from the mouth object, which SetPlayerGraphic() must have found, while
  // GetTheta() aims from the body's own position.
  Vec3 mouth = mousePosObj->transform.position();
  for (GameObject* pellet : pellets) {
    Vec3 p = pellet->transform.position();
    float d = Length({p.x - mouth.x, p.y - mouth.y});
    if (best == 0 || best > d) {
      choice = pellet;
      best = d;
    }
  }
  goalPos = choice->transform.position();
  SteerTowardsGoal();
}

void Player::StartMoveToTapPos() {
  goalPos = tapGoalPos;
  SteerTowardsGoal();
}

}  // namespace pelluvia
