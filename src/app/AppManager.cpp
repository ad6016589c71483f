#include "app/AppManager.h"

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
}

void AppManager::Start() {
  IPreferences& prefs = *world().services().prefs;
  if (prefs.GetInt(firstBootFlagSaveKey, 0) == 1) {
    state(STATE::START);
  } else {
    prefs.SetInt(firstBootFlagSaveKey, 1);
    state(STATE::NEW);
  }
}

void AppManager::Update() {
  switch (state_) {
    case STATE::NEW:
      state(STATE::NORMAL);
      world().services().prefs->Save();
      break;
    case STATE::START:
    case STATE::RESUME:
      state(STATE::NORMAL);
      break;
    default:
      break;
  }
}

void AppManager::OnApplicationPause(bool paused) {
  Log::Info("OnApplicationPause: {}", paused);
  if (!paused) state(STATE::RESUME);
}

void AppManager::Inspect(nlohmann::json& snapshot) const { snapshot["state"] = StateName(state_); }

}  // namespace pelluvia
