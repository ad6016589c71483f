// The controller of the main scene: owns the application state and advances it once a frame,
// sequencing the care managers, the event dialogs, reminders, death and the reset.
#pragma once
#include <cstdint>

#include "platform/Engine.h"

namespace pelluvia {

class GrowManager;
class WaterManager;
class FoodManager;
class Player;
class AdManager;

class AppManager : public Component {
 public:
  enum class STATE : int32_t {
    NONE = 0,
    NEW = 1,
    NEW_WAITING = 2,
    START = 3,
    RESUME = 4,
    NORMAL = 5,
    WAITING = 6,
    CANT_UPDATE_WAITING = 7,
    WATER_CHANGE = 8,
    WATER_CHANGE_END = 9,
    PICTURE = 10,
    POOL_LV_UP = 11,
    POOL_LV_RESET = 12,
    DIE = 13,
    RESET = 14,
  };
  static const char* StateName(STATE s);

  STATE state() const { return state_; }
  void state(STATE s);

  GameObject* player = nullptr;
  GameObject* uiCanvas = nullptr;
  GameObject* buttons = nullptr;
  GameObject* texts = nullptr;
  GameObject* watchEndButton = nullptr;
  Template adLoadCanvasPrefab;
  bool isLangJa = true;
  std::string firstBootFlagSaveKey = "firstBootFlag";

  GrowManager* growManager = nullptr;
  WaterManager* waterManager = nullptr;
  FoodManager* foodManager = nullptr;
  Player* playerClass = nullptr;
  AdManager* adManager = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void Inspect(nlohmann::json& snapshot) const override;

  void ShowNewDialog();
  void SetWatchMode(bool flag);
  void QuitApp();

  void _showWaterChangeEndDialog();
  bool _showReviewDialog();
  void _showDieDialog();
  void _showPoolLvUpDialog();
  void _showPoolLvResetDialog();
  void _takePicture();
  void _registerLocalNotifications();

 private:
  void _startOrResume();
  void _showCareDisplays();  // size, tank buttons, day, water and food as of now
  void _die();
  void _reset();
  void _showAdLoadingThenInterstitial();
  STATE state_ = STATE::NONE;
  STATE resumedFrom_ = STATE::NONE;  // what the last resume interrupted
  long long dieDialogId_ = -1;  // the death dialog while it is open
};

}  // namespace pelluvia
