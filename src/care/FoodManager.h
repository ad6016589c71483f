// Hunger from the care clock, the pellets in the tank, and the food button's drop.
#pragma once
#include <vector>

#include "platform/Engine.h"

namespace pelluvia {

class AppManager;

class FoodManager : public Component {
 public:
  Template foodPrefab;
  Text* foodText = nullptr;
  std::vector<GameObject*> foodObjList;
  std::string lastHungryParamUpdateDateSaveKey = "lastHungryParamUpdateDate";
  std::string hungryParamSaveKey = "hungryParam";
  float UPDATE_INTERVAL_SEC = 1.0f;
  float updateIntervalCount = 0;

  void Start() override;
  void Update() override;
  void Inspect(nlohmann::json& snapshot) const override;

  bool isAlive() { return _getHungryParam() > 0; }
  void updateFoodText() { _updateFoodText(); }
  void _updateFoodText();
  void PostFood();
  void AddCurrentFood(GameObject* foodObj) { foodObjList.push_back(foodObj); }
  void MinusCurrentFood(GameObject* foodObj);
  bool IsFoodExist() const { return !foodObjList.empty(); }
  // Takes every pellet out of the tank (the creature died).
  void ClearFood();
  std::vector<GameObject*>& GetFoodObjList() { return foodObjList; }
  void EatFood();
  int _getSavedHungryParam();
  void _setSavedHungryParam(int num);
  void _updateLastHungryParamUpdateDateString();
  double _getPassedSecFromLastHungryParamUpdateDate();
  std::string _getLastHungryParamUpdateDateString();
  int _getHungryParam();
  double _getDeathHungrySeconds();
  double getHungryNoticeSeconds(int per);
  void reset();

 private:
  AppManager* appManager_ = nullptr;
};

// A pellet: sinks slowly and is eaten when it comes close to the creature's feeding point.
class Food : public Component {
 public:
  float speed = 0.1f;
  float distance = 0;
  GameObject* mousePosObj = nullptr;

  void Start() override;
  void Update() override;

 private:
  FoodManager* foodManager_ = nullptr;
};

}  // namespace pelluvia
