// Water quality from the last water change, its tint on the tank, and the water-change routine.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class AppManager;

namespace WaterRules {
int Quality(double passedSeconds);  // 100 - truncated points lost, at least 0, no upper limit
Color Tint(int quality);            // (d, 1, d, 1), d = quality / 100 * 0.75 + 0.25, unclamped
}  // namespace WaterRules

class WaterManager : public Component {
 public:
  GameObject* bg = nullptr;
  Text* waterText = nullptr;
  std::string lastWaterChangeDateSaveKey = "lastWaterChangeDate";
  float UPDATE_INTERVAL_SEC = 10.0f;
  float updateIntervalCount = 0;

  void Start() override;
  void Update() override;

  bool isAlive();
  void updateWaterColor() { _updateWaterColor(); }
  void _updateWaterColor();
  void changeWater() { StartCoroutine(_execChangeWater()); }
  void SetWaterCleen();
  Routine _execChangeWater();
  void _updateLastWaterChangeDateString();
  double _getPassedSecFromLastWaterChangeDate();
  std::string _getLastWaterChangeDateString();
  int _getWaterQuality();
  double _getDeathWaterQualitySeconds() { return 604800.0; }
  double getHalfWaterQualitySeconds() { return 302400.0 - _getPassedSecFromLastWaterChangeDate(); }
  double getNearDeathWaterQualitySeconds() { return 514080.0 - _getPassedSecFromLastWaterChangeDate(); }
  void reset() { _updateLastWaterChangeDateString(); }

 private:
  AppManager* appManager_ = nullptr;
};

}  // namespace pelluvia
