#include "ui/ButtonManager.h"

#include "ads/AdManager.h"
#include "app/AppManager.h"
#include "app/Define.h"
#include "app/Dialog.h"
#include "app/InstantTimer.h"
#include "audio/BgmManager.h"
#include "audio/ConfigManager.h"
#include "care/FoodManager.h"
#include "online/DataTransferManager.h"
#include "services/GoogleAnalytics.h"
#include "ui/AlphaTween.h"

namespace pelluvia {

namespace {
// The scene's controller of type T; a scene built without it is a mistake of the scene, named in
// the log rather than crashing the game.
template <class T>
T* SceneObject(World& world, const char* what) {
  T* t = world.FindObjectOfType<T>();
  if (!t) Log::Error("ButtonManager: the main scene has no {}", what);
  return t;
}
}  // namespace

void ButtonManager::Start() {
  ISystem* system = world().services().system;
  isLangJa = !system || system->language() == SystemLanguage::Japanese;
  appManager = world().FindObjectOfType<AppManager>();
  UpdateSoundConfigButtonText();
  UpdateBgmConfigButtonText();
  menuPanel->SetActive(false);
  if (system && system->isDevelopmentBuild()) {
    testSuiteButton->SetActive(true);
  } else {
    world().Destroy(testSuiteButton);
    testSuiteButton = nullptr;
  }
}

void ButtonManager::OnButtonInput(const std::string& buttonName) {
  if (appManager->state() != AppManager::STATE::NORMAL) return;
  if (buttonName != "food") GoogleAnalytics::Send(world(), "/Button/" + buttonName);

  using S = AppManager::STATE;
  const std::string& b = buttonName;
  if (b == "food") {
    if (auto* food = SceneObject<FoodManager>(world(), "FoodManager")) food->PostFood();
  } else if (b == "water") {
    appManager->state(S::WATER_CHANGE);
  } else if (b == "picture") {
    appManager->state(S::PICTURE);
  } else if (b == "pool") {
    appManager->state(S::POOL_LV_UP);
  } else if (b == "pool_reset") {
    appManager->state(S::POOL_LV_RESET);
  } else if (b == "watch") {
    appManager->SetWatchMode(true);
  } else if (b == "watch_end") {
    appManager->SetWatchMode(false);
  } else if (b == "menu") {
    OpenMenuPanel();
  } else if (b == "menu_close") {
    CloseMenuPanel();
    world().Instantiate(adLoadCanvasPrefab);
    ShowInterstitialSoon();
  } else if (b == "name") {
    CloseMenuPanel();
    if (GameObject* panel = world().Instantiate(nameInputPanelPrefab)) panel->transform.SetParent(world().Find("Canvas"));
  } else if (b == "reset") {
    ConfirmReset();
  } else if (b == "quit") {
    ConfirmQuit();
  } else if (b == "bgm") {
    if (auto* bgm = SceneObject<BgmManager>(world(), "BgmManager")) {
      bgm->ProgressCurrentBgmIndex();
      bgm->PlayCurrentBgm();
    }
    UpdateBgmConfigButtonText();
  } else if (b == "sound") {
    if (auto* config = SceneObject<ConfigManager>(world(), "ConfigManager")) config->ToggleConfigFlag(ConfigManager::TYPE::SOUND);
    UpdateSoundConfigButtonText();
  } else if (b == "data_transfer_add") {
    if (auto* transfer = SceneObject<DataTransferManager>(world(), "DataTransferManager")) transfer->AddData();
  } else if (b == "data_transfer_get") {
    CloseMenuPanel();
    if (auto* transfer = SceneObject<DataTransferManager>(world(), "DataTransferManager")) transfer->StartGetData();
  } else if (b == "review") {
    world().services().system->OpenURL(Define::Instance().AN_STORE_URL);
  } else if (b == "other_apps") {
    world().services().system->OpenURL(Define::Instance().OTHER_APPS_URL);
  } else if (b == "policy") {
    world().services().system->OpenURL(Define::Instance().POLICY_URL);
  }
  // "option", "test_suite" and any other name: the page record is all.
}

void ButtonManager::OpenMenuPanel() {
  ++menuOpenings_;  // a close still fading out must not hide the menu opened over it
  menuPanel->SetActive(true);
  for (AlphaTween* t : menuPanelUTList) t->PlayForward();
}

void ButtonManager::CloseMenuPanel() {
  for (AlphaTween* t : menuPanelUTList) t->PlayReverse();
  // The timer outlives scene loads: hide the panel only if its scene is still there by then, and
  // only if the menu was not opened again meanwhile.
  InstantTimer::Instance(world()).Wait(
      menuPanelUTList.front()->duration, [self = ComponentRef<ButtonManager>(this), openings = menuOpenings_] {
        ButtonManager* b = self.Get();
        if (b && b->menuOpenings_ == openings) b->menuPanel->SetActive(false);
      });
}

// The interstitial is asked for a moment after the loading overlay is up, so it shows first.
void ButtonManager::ShowInterstitialSoon() {
  World* w = &world();
  InstantTimer::Instance(world()).Wait(0.1f, [w] {
    if (auto* ads = w->FindObjectOfType<AdManager>()) ads->ShowInst(1, 0);
  });
}

void ButtonManager::ConfirmReset() {
  const std::string& d = Define::Instance().DEFAULA_PLAYE_NAME;
  std::string text = isLangJa ? "現在の" + d + "とお別れして新しい" + d + "を育てます。本当によろしいですか？"
                              : "Are you really sure you want to delete current " + d + " and keep new one?";
  World* w = &world();
  Dialog::ShowSelectDialog(world(), text, [w](bool yes) {
    if (!yes) return;
    // Found again when answered: the scene may have been reloaded while the dialog was open.
    if (auto* app = w->FindObjectOfType<AppManager>()) app->state(AppManager::STATE::RESET);
  });
}

void ButtonManager::ConfirmQuit() {
  std::string text = isLangJa ? "アプリケーションを終了しますか？" : "Quit Application?";
  World* w = &world();
  Dialog::ShowSelectDialog(world(), text, [w](bool yes) {
    if (!yes) return;
    if (auto* app = w->FindObjectOfType<AppManager>()) app->QuitApp();
  });
}

void ButtonManager::UpdateBgmConfigButtonText() {
  if (auto* bgm = SceneObject<BgmManager>(world(), "BgmManager")) bgmConfigButtonText->Set("BGM:" + bgm->GetCurrentBgmNoText());
}

void ButtonManager::UpdateSoundConfigButtonText() {
  auto* config = SceneObject<ConfigManager>(world(), "ConfigManager");
  if (!config) return;
  const std::string key = config->GetConfigSaveKey(ConfigManager::TYPE::SOUND);
  bool muted = world().services().prefs->GetInt(key, 0) == 1;
  soundConfigButtonText->Set(std::string(isLangJa ? "サウンド " : "Sound ") + (muted ? "ON" : "OFF"));
}

}  // namespace pelluvia
