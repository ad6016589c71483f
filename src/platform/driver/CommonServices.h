// The services both back ends give every world: the preference store, the JSON event sink, the
// recording notifications and system, the analytics client and the ad layer. The back end adds its clock, dialogs
// and whatever its hooks add (audio, physics, http).
#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Services.h"
#include "platform/SqlitePreferences.h"
#include "platform/Time.h"
#include "platform/Toasts.h"
#include "platform/World.h"
#include "platform/desktop/DesktopShare.h"
#include "platform/driver/StoreReport.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/headless/JsonEventSink.h"
#include "platform/http/HttpClient.h"
#include "platform/render/FrameReader.h"
#include "platform/Audio.h"
#include "platform/BackgroundWork.h"
#include "platform/ads/HouseAdLayer.h"
#include "platform/analytics/MeasurementClient.h"
#include "platform/driver/LaunchOptions.h"

namespace pelluvia {

class CommonServices {
 public:
  // `store`: the preference store already opened (by main, which checks it can be used); null:
  // the one in `dataDir`.
  CommonServices(const std::string& dataDir, SystemLanguage language, bool dev, std::FILE* out,
                 std::shared_ptr<SqlitePreferences> store = nullptr);

  Services Make(IClock* clock, IDialogService* dialogs);
  // A fresh world for one launch: its own physics world unless a hook gave one, and the object
  // that reports the screen (`width` x `height` output pixels).
  std::unique_ptr<World> MakeWorld(Services services, uint64_t seed, int width, int height);
  // Points the event lines at a world's time (null: before any world).
  void UseTime(const Time* time) {
    events.SetTime(time ? time : &noTime_);
    toasts.SetTime(time);
  }
  // The launch's world is about to go: nothing may reach it any more.
  void EndWorld() {
    UseTime(nullptr);
    ads.Detach();
    capture.DiscardAll();
    work.DropResults();
  }

  std::shared_ptr<SqlitePreferences> prefs;
  JsonEventSink events;
  Toasts toasts{&events};
  // Tells the player about a damaged or unwritable store; Begin() loads each launch's boot scene.
  StoreReport storeReport;
  HeadlessNotifications notifications;
  MeasurementClient analytics;
  HouseAdLayer ads;          // both ad SDKs
  std::string houseAdsUrl;   // where the ad layer's list comes from (empty: nowhere)
  // The launch's deployment settings: the ad layer's list, the analytics collector and the
  // player's analytics choice when a flag gave one (kept in the store for later launches).
  void UseLaunchOptions(const LaunchOptions& options);
  // The recorder headless; the window puts the desktop's in its place.
  std::unique_ptr<HeadlessSystem> system;
  std::unique_ptr<http::Client> http = http::MakeClient();
  // The back end's sound: the recorder headless, the mixer on the desktop.
  std::unique_ptr<IAudioService> audio;
  std::vector<std::function<void(Services&)>> hooks;
  // Pictures of the frame: the back end answers them from each frame it draws.
  FrameReader capture;
  BackgroundWork work;
  // Where shared pictures are copied; set by the back end before the first launch.
  std::string picturesFolder;

 private:
  Time noTime_;
  SystemLanguage language_;
  std::unique_ptr<DesktopShare> share_;
};

// Puts the object that reports the screen (size in output pixels, safe area) into a world; it
// survives scene loads. Returns it so the back end can keep it current.
class Screen;
Screen& InstallScreen(World& world, int width, int height);

}  // namespace pelluvia
