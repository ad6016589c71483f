#include "app/AppManager.h"

#include "ads/AdManager.h"
#include "app/Define.h"
#include "app/InstantTimer.h"
#include "audio/BgmManager.h"
#include "app/LocalNotification.h"
#include "care/FoodManager.h"
#include "care/GrowManager.h"
#include "care/WaterManager.h"
#include "creature/Player.h"
#include "online/ServerNotice.h"
#include "platform/Share.h"
#include "services/GoogleAnalytics.h"
#include "services/ScreenShot.h"

namespace pelluvia {

const char* AppManager::StateName(STATE s) {
  switch (s) {
    case STATE::NONE: return "NONE";
    case STATE::NEW: return "NEW";
    case STATE::NEW_WAITING: return "NEW_WAITING";
    case STATE::START: return "START";
    case STATE::RESUME: return "RESUME";
    case STATE::NORMAL: return "NORMAL";
    case STATE::WAITING: return "WAITING";
    case STATE::CANT_UPDATE_WAITING: return "CANT_UPDATE_WAITING";
    case STATE::WATER_CHANGE: return "WATER_CHANGE";
    case STATE::WATER_CHANGE_END: return "WATER_CHANGE_END";
    case STATE::PICTURE: return "PICTURE";
    case STATE::POOL_LV_UP: return "POOL_LV_UP";
    case STATE::POOL_LV_RESET: return "POOL_LV_RESET";
    case STATE::DIE: return "DIE";
    case STATE::RESET: return "RESET";
  }
  return "UNKNOWN";
}

void AppManager::state(STATE s) {
  if (s != state_) world().Emit("state", {{"state", StateName(s)}});
  state_ = s;
}

void AppManager::Awake() {
  world().time().vSyncCount = 0;
  world().time().targetFrameRate = 60;
  ISystem* system = world().services().system;
  isLangJa = system ? system->language() == SystemLanguage::Japanese : true;
  growManager = world().FindObjectOfType<GrowManager>();
  waterManager = world().FindObjectOfType<WaterManager>();
  foodManager = world().FindObjectOfType<FoodManager>();
  playerClass = world().FindObjectOfType<Player>();
  adManager = world().FindObjectOfType<AdManager>();
}

void AppManager::Start() {
  IPreferences& prefs = *world().services().prefs;
  if (prefs.GetInt(firstBootFlagSaveKey, 0) == 1) {
    state(STATE::START);
  } else {
    prefs.SetInt(firstBootFlagSaveKey, 1);
    state(STATE::NEW);
  }
  if (auto* bgm = world().FindObjectOfType<BgmManager>()) bgm->PlayCurrentBgm();
}

void AppManager::Update() {
  switch (state_) {
    case STATE::NEW:
      state(STATE::NORMAL);
      _showCareDisplays();
      world().services().prefs->Save();
      break;
    case STATE::START:
    case STATE::RESUME: _startOrResume(); break;
    case STATE::WATER_CHANGE:
      state(STATE::WAITING);
      waterManager->changeWater();
      break;
    case STATE::WATER_CHANGE_END:
      _showWaterChangeEndDialog();
      state(STATE::NORMAL);
      break;
    case STATE::PICTURE:
      state(STATE::WAITING);
      _takePicture();
      break;
    case STATE::POOL_LV_UP:
      state(STATE::WAITING);
      _showPoolLvUpDialog();
      break;
    case STATE::POOL_LV_RESET:
      state(STATE::WAITING);
      _showPoolLvResetDialog();
      break;
    case STATE::DIE: _die(); break;
    case STATE::RESET: _reset(); break;
    default: break;
  }
}

void AppManager::_startOrResume() {
  LocalNotification::AllClear(world());
  // Hidden while the death dialog is open, the creature is still there: a resume then finds the
  // death again at once.
  Player* p = world().FindObjectOfType<Player>(true);
  if (!p || p->GetPlayerType() == 0) return;  // the species is still being chosen
  if (!waterManager->isAlive() || !foodManager->isAlive()) {
    waterManager->updateWaterColor();
    foodManager->updateFoodText();
    state(STATE::DIE);
    return;
  }
  if (state_ == STATE::START) {
    // A creature made a moment ago by a reset has its welcome: "bigger by 0mm" would stand over it.
    if (p->bornThisScene()) growManager->updatePlayerSizeOnly();
    else growManager->updatePlayerSizeAndDispDialog();
    ServerNotice::Instance(world()).CheckServerNotice([ads = ComponentRef<AdManager>(adManager)](bool shown) {
      if (AdManager* a = ads.Get(); a && !shown) a->ShowDilaogAd(100);
    });
  } else {
    growManager->updatePlayerSizeOnly();
  }
  // An action still running (a water change, a tank dialog or its fade, a picture) ends by writing
  // its own state; until then the buttons stay asleep, or a second one would stack on it.
  state(state_ == STATE::RESUME && resumedFrom_ == STATE::WAITING ? STATE::WAITING : STATE::NORMAL);
  growManager->updateDayText();
  waterManager->updateWaterColor();
  foodManager->updateFoodText();
  GoogleAnalytics::Send(world(), "/Boot/Day" + std::to_string(growManager->getDay()));
}

void AppManager::_die() {
  IPreferences& prefs = *world().services().prefs;
  if (prefs.HasKey("DIE_COUNT_SAVE_KEY")) {
    if (uiCanvas) uiCanvas->SetActive(false);
    if (player) player->SetActive(false);
    foodManager->ClearFood();  // nothing left sinking in the tank behind the death dialog
    waterManager->updateWaterColor();
    foodManager->updateFoodText();
    state(STATE::CANT_UPDATE_WAITING);
    // A resume finds the death again while its dialog is still open: that one dialog stays.
    if (dieDialogId_ < 0) _showDieDialog();
  } else {
    prefs.SetInt("DIE_COUNT_SAVE_KEY", 1);
    waterManager->reset();
    foodManager->reset();
    state(STATE::NORMAL);
    _showCareDisplays();  // a launch may have come here before anything was shown
  }
}

void AppManager::_showCareDisplays() {
  growManager->updatePlayerSizeOnly();
  growManager->updateDayText();
  waterManager->updateWaterColor();
  foodManager->updateFoodText();
}

void AppManager::_reset() {
  growManager->reset();
  foodManager->reset();
  waterManager->reset();
  if (Player* p = world().FindObjectOfType<Player>(true)) {
    p->ResetPlayerType();
    p->SetPlayerName("");
  }
  world().services().prefs->Save();
  adManager->HideBanner();
  world().LoadScene(world().sceneName());
}

void AppManager::OnApplicationPause(bool paused) {
  Log::Info("OnApplicationPause: {}", paused);
  if (paused) {
    _registerLocalNotifications();
  } else {
    if (state_ != STATE::RESUME) resumedFrom_ = state_;
    state(STATE::RESUME);
  }
}

void AppManager::SetWatchMode(bool flag) {
  if (texts) texts->SetActive(!flag);
  if (buttons) buttons->SetActive(!flag);
  if (watchEndButton) watchEndButton->SetActive(flag);
  if (!flag) _showAdLoadingThenInterstitial();
}

void AppManager::_showAdLoadingThenInterstitial() {
  world().Instantiate(adLoadCanvasPrefab);
  InstantTimer::Instance(world()).Wait(0.1f, [ads = ComponentRef<AdManager>(adManager)] {
    if (AdManager* a = ads.Get()) a->ShowInst(1, 0);
  });
}

void AppManager::QuitApp() {
  _registerLocalNotifications();
  world().services().prefs->Save();
  if (ISystem* system = world().services().system) system->Quit();
  world().RequestQuit();
}

void AppManager::_takePicture() {
  // The picture shows the tank without the buttons.
  if (buttons) buttons->SetActive(false);
  ScreenShot::Instance(world()).Take([self = ComponentRef<AppManager>(this)](const std::string& path) {
    AppManager* app = self.Get();
    if (!app) return;  // the scene ended while the picture was being written
    if (app->buttons) app->buttons->SetActive(true);
    if (!path.empty()) {
      const Define& d = Define::Instance();
      const std::string name = app->playerClass ? app->playerClass->GetPlayerName() : "";
      std::string text = d.SHARE_TEXT + "\n" + d.SHARE_URL_TEXT;
      for (size_t at = text.find("[p1]"); at != std::string::npos; at = text.find("[p1]", at + name.size()))
        text.replace(at, 4, name);
      if (IShareSheet* share = app->world().services().share) share->Share(text, "", path);
    }
    app->state(STATE::NORMAL);
  });
}

void AppManager::Inspect(nlohmann::json& snapshot) const { snapshot["state"] = StateName(state_); }

}  // namespace pelluvia
