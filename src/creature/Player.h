// The creature: swims in strokes through its physics body, chases pellets and tapped points,
// squashes when tapped, bounces off the tank walls; and holds its species and name.
#pragma once
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace pelluvia {

class FoodManager;

class Player : public Component {
 public:
  std::vector<Template> spritePrefabList;
  Text* nameText = nullptr;
  GameObject* spriteObj = nullptr;
  Template tapEffectPrefab;
  bool isMoving = false;
  float moveTimer = 0;
  float speed = 0.2f;
  float foodMoveSpeed = 1.5f;
  Vec3 goalPos;
  bool isFlip = false;
  std::string playerTypeSaveKey = "playerType";
  std::string playerNameSaveKey = "playerName";
  FoodManager* foodManager = nullptr;
  GameObject* mousePosObj = nullptr;
  bool isFoodEatEndWait = false;
  bool isAfteroodFirstRandomMove = false;
  Rigidbody2D* rigidbody2D = nullptr;
  Sprite* spriteRenderer = nullptr;
  bool isMoveToTapPos = false;
  bool isMoveToFood = false;
  Vec3 tapPos;
  Vec3 tapGoalPos;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void Inspect(nlohmann::json& snapshot) const override;

  void OnUserTap();
  void FoodEatEnd() { EndMove(); }

  // Identity
  int GetPlayerType() const;
  void SetPlayerType(int typeIndex);
  void ResetPlayerType();
  void SetPlayerGraphic();
  std::string GetPlayerName() const;
  void SetPlayerName(const std::string& name);
  // Made in this scene's start (a first launch or after a reset): it has not grown yet.
  bool bornThisScene() const { return bornThisScene_; }

  // The squash of a tap for a creature of x scale `scaleX`: always within [0.85, 0.97].
  static float TapSquashFactor(float scaleX);

 private:
  friend struct PlayerTestAccess;

  void UpdatePlayerNameText();
  Routine PlayTapEffect();
  void DecideRandomGoal();
  void GoFoward();
  void GoBack();
  void StartMoveRandom();
  void LookAtGoal(float rot);
  void LookAtGoalImmideiately(float rot);
  void EndMove();
  void SetMoveTimer();
  void DownSpeed();
  void DownSpeedFast();
  void StartMoveToFood();
  void StartMoveToTapPos();
  float GetTheta() const;
  static float Length(Vec2 v);
  static float Acosf(float a);
  bool IsCanAddForwardForce() const;
  float GetAddForceMagnification() const;

  void IdentityStart();
  // Velocity x 0.1, then a force of `strength` x m along the heading for the next step.
  void Push(float strength);
  void Turn(float rot, float minRate, float maxRate);
  void SteerTowardsGoal();
  IPreferences& prefs() const;

  bool bornThisScene_ = false;
};

}  // namespace pelluvia
