// Turns the creature's age into its size, drawn scale and day count; keeps the tank level and
// shows how much the creature grew while the game was closed.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class AppManager;
class TimeManager;
class CameraFade;

class GrowManager : public Component {
 public:
  GameObject* player = nullptr;
  Text* dayText = nullptr;
  Text* sizeText = nullptr;
  GameObject* poolChangeButton = nullptr;
  GameObject* poolResetButton = nullptr;
  float DEFAULT_SIZE = 0.2f;
  float UPDATE_INTERVAL_SEC = 0.5f;
  float updateIntervalCount = 0;
  std::string poolLvSaveStringKey = "poolLv";
  bool isLangJa = true;

  void Awake() override;
  void Start() override;
  void Update() override;

  void updatePlayerSizeOnly() { _updatePlayerSize(); }
  void updatePlayerSizeAndDispDialog();
  void _updatePlayerSize();
  void updateDayText();
  int _getDay();
  int getDay() { return _getDay(); }
  double _getCurrentPlayerSize();
  float _getPlayerScale(double size);
  float GetPlayerScale() { return _getPlayerScale(_getCurrentPlayerSize()); }
  double _getPlayerSizeDiffFromLastBoot();
  double _getSizeFromSec(double sec);
  std::string getCurrentSizeText() { return _getSizeText(_getCurrentPlayerSize()); }
  std::string _getSizeText(double size);
  int _getPoolLv();
  void _resrtPoolLv();
  void incrementPoolLv() { StartCoroutine(_execIncrementPoolLv()); }
  Routine _execIncrementPoolLv();
  void resetPoolLv() { StartCoroutine(_execResetPoolLv()); }
  Routine _execResetPoolLv();
  void reset();

 private:
  Routine _fadePoolChange(int newLevelOrMinusOne);
  AppManager* appManager_ = nullptr;
  TimeManager* timeManager_ = nullptr;
  long long growthDialogId_ = -1;  // the last "grew" message, closed with the life it was about
};

}  // namespace pelluvia
