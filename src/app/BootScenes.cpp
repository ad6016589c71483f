/*
 * Chooses the scene to load from a stored first-run flag, then sets up ads and the notification
 * channel; the detour scene waits 0.1 seconds before it loads "default".
 */
#include "app/BootScenes.h"

#include "app/Define.h"
#include "app/LocalNotification.h"
#include "services/GoogleAnalytics.h"

namespace pelluvia {

void FirstSceneManager::Start() {
  IPreferences& prefs = *world().services().prefs;
  if (prefs.GetInt("INIT_BOOT_SAVE_KEY", 0) != 0) {
    world().LoadScene("default");
  } else {
    prefs.SetInt("INIT_BOOT_SAVE_KEY", 1);
    prefs.Save();
    GoogleAnalytics::Send(world(), "Init");
    world().LoadScene("push");
  }
  isDevelopmentBuild_ = world().services().system && world().services().system->isDevelopmentBuild();

  if (IMediationAds* ads = world().services().ads) {
    bool dev = isDevelopmentBuild_;
    // Registered before Initialize, so that even an initialization that completes at once reaches
    // it. It copies ads and dev and so does not depend on this component, whose scene is being
    // left.
    ads->OnInitialized([ads, dev] {
      ads->SetDataProcessingOptions();
      if (dev) ads->ShowMediationDebugger();
    });
    ads->SetSdkKey(Define::Instance().MEDIATION_SDK_KEY);
    ads->Initialize();
  }
  const Define& d = Define::Instance();
  LocalNotification::RegisterChannel(world(), d.NOTIFICATION_CHANNEL, d.APP_TITLE, d.APP_TITLE);
}

void PushSceneManager::Start() {
  World* w = &world();
  StartCoroutine(delay([w] { w->LoadScene("default"); }));
}

// The callback is taken by value, so the coroutine owns it across the wait.
Routine PushSceneManager::delay(std::function<void()> callback) {
  co_await WaitSeconds{0.1};
  callback();
}

}  // namespace pelluvia
