#include "ui/ButtonManager.h"

#include "app/AppManager.h"
#include "services/GoogleAnalytics.h"

namespace pelluvia {

void ButtonManager::Start() { appManager_ = world().FindObjectOfType<AppManager>(); }

void ButtonManager::OnButtonInput(const std::string& name) {
  if (!appManager_) appManager_ = world().FindObjectOfType<AppManager>();
  if (!appManager_ || appManager_->state() != AppManager::STATE::NORMAL) return;
  if (name != "food") GoogleAnalytics::Send(world(), "/Button/" + name);
  using S = AppManager::STATE;
  if (name == "water") appManager_->state(S::WATER_CHANGE);
  else if (name == "picture") appManager_->state(S::PICTURE);
  else if (name == "pool") appManager_->state(S::POOL_LV_UP);
  else if (name == "pool_reset") appManager_->state(S::POOL_LV_RESET);
}

}  // namespace pelluvia
