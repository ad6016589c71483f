/*
 * Derives water quality from the time since the stored last change; the quality itself is not
 * stored. Update() refreshes the text and tint at intervals, and a refresh that finds quality 0
 * puts the AppManager into DIE. A water change restamps the date first and then refreshes, so the
 * display follows from the new date.
 */
#include "care/WaterManager.h"

#include <cmath>

#include "app/AppManager.h"
#include "audio/AudioManager.h"
#include "care/CameraFade.h"
#include "care/CareClock.h"

namespace pelluvia {

namespace WaterRules {
int Quality(double passed) {
  // A full week (604800 s) costs 100 points, one per 6048 s. Truncation means 6047 s still reads
  // 100, and 302400 s reads 50. A stored date in the future makes lost negative, so the result can
  // exceed 100.
  int lost = static_cast<int>(std::trunc(passed / 604800.0 * 100.0));
  int q = 100 - lost;
  return q < 0 ? 0 : q;
}

Color Tint(int quality) {
  // Quality 100 gives d = 1, which is white; 50 gives 0.625; 0 gives 0.25, a strong green.
  float d = static_cast<float>(quality) / 100.0f * 0.75f + 0.25f;
  return {d, 1, d, 1};
}
}  // namespace WaterRules

void WaterManager::Start() { appManager_ = world().FindObjectOfType<AppManager>(); }

void WaterManager::Update() {
  updateIntervalCount += world().time().deltaTime;
  using S = AppManager::STATE;
  S s = appManager_->state();
  // The counter keeps running in the three excluded states, so a refresh that fell due during them
  // happens on the first frame after they end.
  if (updateIntervalCount > UPDATE_INTERVAL_SEC && s != S::CANT_UPDATE_WAITING && s != S::DIE && s != S::RESET) {
    updateIntervalCount = 0;
    _updateWaterColor();
  }
}

bool WaterManager::isAlive() {
  // Before the lower limit: a quality of exactly 0 or less is death.
  int lost = static_cast<int>(std::trunc(_getPassedSecFromLastWaterChangeDate() / 604800.0 * 100.0));
  return 100 - lost > 0;
}

int WaterManager::_getWaterQuality() { return WaterRules::Quality(_getPassedSecFromLastWaterChangeDate()); }

void WaterManager::_updateWaterColor() {
  int quality = _getWaterQuality();
  if (waterText) waterText->Set(std::to_string(quality) + "%");
  if (bg)
    if (auto* sprite = bg->GetComponent<Sprite>()) sprite->color = WaterRules::Tint(quality);
  // Direct calls to updateWaterColor() reach this too, so a mere redraw can end the creature's
  // life.
  if (quality <= 0) appManager_->state(AppManager::STATE::DIE);
}

void WaterManager::SetWaterCleen() {
  _updateLastWaterChangeDateString();
  _updateWaterColor();
}

Routine WaterManager::_execChangeWater() {
  CameraFade* fader = world().FindObjectOfType<CameraFade>();
  fader->StartFade({0, 0, 0, 1}, 0.5f);
  co_await WaitSeconds{0.5};
  co_await fader->UntilReached();  // frames of uneven length may leave the black a step short
  AudioManager::Instance(world()).PlaySe("shine3", 1.0f);
  // The stamp must precede _updateWaterColor(), which reads the date back; with the old date it
  // would show the old quality and could even set DIE.
  _updateLastWaterChangeDateString();
  world().services().prefs->Save();  // the player's care: on disk now, not at the next quit
  _updateWaterColor();
  fader->StartFade({0.9f, 1, 1, 1}, 0.5f);
  co_await WaitSeconds{0.4};
  fader->StartFade({0, 0, 0, 0}, 2.0f);
  // The state changes one second into the two-second clearing fade, not at its end.
  co_await WaitSeconds{1.0};
  appManager_->state(AppManager::STATE::WATER_CHANGE_END);
}

void WaterManager::_updateLastWaterChangeDateString() { CareClock::Stamp(world(), lastWaterChangeDateSaveKey); }

double WaterManager::_getPassedSecFromLastWaterChangeDate() {
  return CareClock::PassedSeconds(world(), lastWaterChangeDateSaveKey);
}

std::string WaterManager::_getLastWaterChangeDateString() { return CareClock::Stored(world(), lastWaterChangeDateSaveKey); }

}  // namespace pelluvia
