/*
 * Works out hunger from a saved percentage and the time it was saved, with 100 as full and 0
 * setting the DIE state. Reading it settles the loss so far back into the store, and feeding adds
 * to the settled value. Pellets are listed by raw pointer, so each one must leave foodObjList when
 * it is destroyed.
 */
#include "care/FoodManager.h"

#include <algorithm>
#include <cmath>

#include "app/AppManager.h"
#include "care/CareClock.h"
#include "creature/Player.h"

namespace pelluvia {

void FoodManager::Start() { appManager_ = world().FindObjectOfType<AppManager>(); }

void FoodManager::Update() {
  updateIntervalCount += world().time().deltaTime;
  using S = AppManager::STATE;
  S s = appManager_->state();
  // The count is reset only when an update runs, so after a blocked state the text refreshes on
  // the first frame allowed.
  if (updateIntervalCount > UPDATE_INTERVAL_SEC && s != S::CANT_UPDATE_WAITING && s != S::DIE && s != S::RESET) {
    updateIntervalCount = 0;
    _updateFoodText();
  }
}

void FoodManager::Inspect(nlohmann::json& snapshot) const { snapshot["pellets"] = foodObjList.size(); }

void FoodManager::_updateFoodText() {
  int hunger = _getHungryParam();
  if (foodText) foodText->Set(std::to_string(hunger) + "%");
  if (hunger <= 0) appManager_->state(AppManager::STATE::DIE);
}

void FoodManager::PostFood() {
  float x = world().random().Range(-2.5f, 2.5f);
  GameObject* pellet = world().Instantiate(foodPrefab);
  if (!pellet) return;
  pellet->transform.SetPosition({x, 5, 0});
  pellet->transform.SetRotation(transform().rotation());
  pellet->name = "food";
  AddCurrentFood(pellet);
}

void FoodManager::MinusCurrentFood(GameObject* foodObj) {
  auto it = std::find(foodObjList.begin(), foodObjList.end(), foodObj);
  if (it != foodObjList.end()) foodObjList.erase(it);
}

void FoodManager::ClearFood() {
  for (GameObject* pellet : foodObjList) world().Destroy(pellet);
  foodObjList.clear();
}

void FoodManager::EatFood() {
  // The loss up to now must be settled before adding, because saving restarts the clock. At 95 the
  // sum of 105 is stored as 100.
  _setSavedHungryParam(_getHungryParam() + 10);
  world().services().prefs->Save();  // the player's care: on disk now, not at the next quit
  _updateFoodText();
  if (Player* p = world().FindObjectOfType<Player>()) p->FoodEatEnd();
}

int FoodManager::_getSavedHungryParam() { return world().services().prefs->GetInt(hungryParamSaveKey, 70); }

// The percentage and its date belong together: saving one without the other would count elapsed
// time twice or not at all.
void FoodManager::_setSavedHungryParam(int num) {
  int stored = num < 0 ? 0 : std::min(num, 100);
  world().services().prefs->SetInt(hungryParamSaveKey, stored);
  _updateLastHungryParamUpdateDateString();
}

void FoodManager::_updateLastHungryParamUpdateDateString() { CareClock::Stamp(world(), lastHungryParamUpdateDateSaveKey); }

double FoodManager::_getPassedSecFromLastHungryParamUpdateDate() {
  return CareClock::PassedSeconds(world(), lastHungryParamUpdateDateSaveKey);
}

std::string FoodManager::_getLastHungryParamUpdateDateString() {
  return CareClock::Stored(world(), lastHungryParamUpdateDateSaveKey);
}

int FoodManager::_getHungryParam() {
  double passed = _getPassedSecFromLastHungryParamUpdateDate();
  int saved = _getSavedHungryParam();
  // Over 345600 s one point goes every 3456 s, so 10000 s cost 2 points and a saved 70 becomes 68.
  int lost = static_cast<int>(std::trunc(passed / _getDeathHungrySeconds() * 100.0));
  int hunger = std::max(saved - lost, 0);
  // Written only on a change: restamping at each call would restart the count every second, and a
  // full point would never build up.
  if (hunger != saved) _setSavedHungryParam(hunger);
  return hunger;
}

double FoodManager::_getDeathHungrySeconds() {
  ISystem* system = world().services().system;
  return system && system->isDevelopmentBuild() ? 60.0 : 345600.0;
}

// Seconds until hunger falls to per: from 80 to 30 at 3456 s a point is 172800 s. It is negative
// once hunger is below per.
double FoodManager::getHungryNoticeSeconds(int per) { return _getDeathHungrySeconds() / 100.0 * (_getHungryParam() - per); }

void FoodManager::reset() {
  world().services().prefs->SetInt(hungryParamSaveKey, 100);
  _updateLastHungryParamUpdateDateString();
}

void Food::Start() {
  mousePosObj = world().Find("mouse_pos");
  foodManager_ = world().FindObjectOfType<FoodManager>();
  Player* p = world().FindObjectOfType<Player>();
  float sx = p ? p->transform().localScale.x : 0;
  // Reach grows with the creature but stays at least 0.15: scale 1.05 gives 0.5, while 0.21 would
  // give 0.1 and gets 0.15. It is fixed when the pellet starts.
  distance = std::max(sx / 2.1f, 0.15f);
}

void Food::Update() {
  Vec3 pos = transform().position();
  FoodManager* manager = foodManager_;
  if (mousePosObj) {
    Vec3 mouth = mousePosObj->transform.position();
    float d = std::hypot(pos.x - mouth.x, pos.y - mouth.y);
    if (d < distance) {
      if (manager) {
        manager->EatFood();
        manager->MinusCurrentFood(&gameObject());
      }
      world().Destroy(&gameObject());
      return;
    }
  }
  if (pos.y < -4.25f) {
    if (manager) manager->MinusCurrentFood(&gameObject());
    world().Destroy(&gameObject());
    return;
  }
  // At speed 0.1, a pellet dropped at height 5 takes about 92 s to pass -4.25 and be removed.
  pos.y -= speed * world().time().deltaTime;
  transform().SetPosition(pos);
}

}  // namespace pelluvia
