/*
 * Derives size from the creature's age, then scale from size and tank level, and shows the results
 * on the creature, the texts and the tank buttons. Update repeats this at intervals, and each pass
 * also calls updateLastSaveDateString. Growth since the last session must therefore be read before
 * the first size update. Tank changes run as a routine that swaps the level while the screen is
 * black.
 */
#include "care/GrowManager.h"

#include "app/AppManager.h"
#include "app/Define.h"
#include "care/CameraFade.h"
#include "care/GrowthRules.h"
#include "care/TimeManager.h"
#include "creature/Player.h"

namespace pelluvia {

void GrowManager::Awake() {
  timeManager_ = world().FindObjectOfType<TimeManager>();
  appManager_ = world().FindObjectOfType<AppManager>();
}

void GrowManager::Start() {
  // A second try for managers that did not exist yet when Awake ran.
  if (!appManager_) appManager_ = world().FindObjectOfType<AppManager>();
  if (!timeManager_) timeManager_ = world().FindObjectOfType<TimeManager>();
  isLangJa = appManager_ ? appManager_->isLangJa : true;
}

void GrowManager::Update() {
  updateIntervalCount += world().time().deltaTime;
  // In this state no size update runs from here, so the last-save date is not moved either.
  if (updateIntervalCount > UPDATE_INTERVAL_SEC && appManager_->state() != AppManager::STATE::CANT_UPDATE_WAITING) {
    updateIntervalCount = 0;
    _updatePlayerSize();
    updateDayText();  // a game left open across midnight shows the new day, not the launch's
  }
}

double GrowManager::_getCurrentPlayerSize() {
  // Age alone gives the growth; DEFAULT_SIZE is added so that a newborn already has a size of at
  // least 0.2.
  return GrowthRules::SizeFromSeconds(timeManager_->getPassedSecFromFirstSaveDate()) + static_cast<double>(DEFAULT_SIZE);
}

float GrowManager::_getPlayerScale(double size) { return GrowthRules::Scale(size, _getPoolLv()); }

double GrowManager::_getSizeFromSec(double sec) { return GrowthRules::SizeFromSeconds(sec); }

std::string GrowManager::_getSizeText(double size) { return GrowthRules::SizeText(size); }

int GrowManager::_getDay() { return GrowthRules::DayCount(timeManager_->getPassedSecFromFirstSaveDate()); }

void GrowManager::updateDayText() {
  if (dayText) dayText->Set(GrowthRules::DayText(_getDay(), isLangJa));
}

int GrowManager::_getPoolLv() { return world().services().prefs->GetInt(poolLvSaveStringKey, 0); }

void GrowManager::_resrtPoolLv() { world().services().prefs->SetInt(poolLvSaveStringKey, 0); }

void GrowManager::_updatePlayerSize() {
  double size = _getCurrentPlayerSize();
  float scale = _getPlayerScale(size);
  if (player) {
    Player* p = player->GetComponent<Player>();
    bool flip = p && p->isFlip;
    // A negative x scale mirrors the creature, so its facing has to be put back each time the
    // scale is written.
    player->transform.localScale = {flip ? -scale : scale, scale, scale};
  }
  if (sizeText) sizeText->Set(_getSizeText(size));
  // The two buttons exclude each other: past 5.3 the tank can be changed, and below that it can be
  // reset, but only from level 1 up.
  if (scale > 5.3f) {
    if (poolChangeButton) poolChangeButton->SetActive(true);
    if (poolResetButton) poolResetButton->SetActive(false);
  } else {
    if (poolChangeButton) poolChangeButton->SetActive(false);
    if (poolResetButton) poolResetButton->SetActive(_getPoolLv() >= 1);
  }
  timeManager_->updateLastSaveDateString();
}

double GrowManager::_getPlayerSizeDiffFromLastBoot() {
  double passed = timeManager_->getPassedSecFromLastSaveDate();
  Log::Info("前回から{}秒経過", passed);
  return GrowthRules::SizeFromSeconds(passed);
}

void GrowManager::updatePlayerSizeAndDispDialog() {
  // Must be first: both updateLastSaveDateString and _updatePlayerSize below restart the period
  // this growth is measured over.
  std::string growth = _getSizeText(_getPlayerSizeDiffFromLastBoot());
  Player* p = world().FindObjectOfType<Player>();
  std::string name = p ? p->GetPlayerName() : "";
  std::string title, message;
  if (isLangJa) {
    title = name + "が成長しました！";
    message = "見ていなかった間に\n" + growth + "\n大きくなりました！";
  } else {
    title = "Increased!";
    message = name + " became bigger by " + growth + "!";
  }
  const Define& d = Define::Instance();
  IDialogService& dialogs = *world().services().dialogs;
  dialogs.SetLabels(d.NORMAL_DIALOG_SELECT_TEXT_1, d.NORMAL_DIALOG_SELECT_TEXT_2, d.NORMAL_DIALOG_SELECT_TEXT_3);
  dialogs.ShowMessage(title, message, [](bool) {});
  // Read straight after ShowMessage, before another dialog can become the last one shown; reset
  // uses the id to close this message.
  growthDialogId_ = dialogs.lastShownId();
  Log::Info("{}", message);
  timeManager_->updateLastSaveDateString();
  _updatePlayerSize();
}

Routine GrowManager::_fadePoolChange(int newLevel) {
  CameraFade* fader = world().FindObjectOfType<CameraFade>();
  fader->StartFade({0, 0, 0, 1}, 0.5f);
  co_await WaitSeconds{0.5};
  co_await fader->UntilReached();  // the answer came between frames: the black may want a step more
  // A negative newLevel means one more than the stored level, so -1 at level 2 stores 3, while 0
  // stores 0.
  world().services().prefs->SetInt(poolLvSaveStringKey, newLevel < 0 ? _getPoolLv() + 1 : newLevel);
  world().services().prefs->Save();  // the player's choice: on disk now, not at the next quit
  _updatePlayerSize();  // the new size and buttons appear under the black, not at the next update
  // This tint has alpha 1 like the black, so the tank stays hidden until the next fade.
  fader->StartFade({0.9f, 1, 1, 1}, 0.5f);
  co_await WaitSeconds{0.4};
  // Starts 0.1 s before the tint is complete; StartFade works from the colour on screen, so there
  // is no jump.
  fader->StartFade({0, 0, 0, 0}, 2.0f);
  co_await WaitSeconds{2.0};
  // Set only after the last wait, about 2.9 s or a little more after the start, when the overlay
  // has had its time to clear.
  appManager_->state(AppManager::STATE::NORMAL);
}

Routine GrowManager::_execIncrementPoolLv() { return _fadePoolChange(-1); }
Routine GrowManager::_execResetPoolLv() { return _fadePoolChange(0); }

void GrowManager::reset() {
  // A growth message left unanswered would stand over the new creature's welcome.
  if (growthDialogId_ >= 0) world().services().dialogs->Close(growthDialogId_);
  growthDialogId_ = -1;
  // Both dates restart together, so the new creature's age and its growth since the last save
  // count from the same moment.
  timeManager_->_updateFirstSaveDateString();
  timeManager_->updateLastSaveDateString();
  _resrtPoolLv();
}

}  // namespace pelluvia
