/*
 * Builds the services that outlast a single launch and wires each launch's world to them. Launch
 * options go in before Make, which passes picturesFolder to the share service, and before
 * MakeWorld, which passes houseAdsUrl to the ad layer. Make's result holds bare pointers into this
 * object, so it must not be used after this object is gone.
 */
#include "platform/driver/CommonServices.h"

#include "platform/Camera.h"
#include "platform/physics/Box2DPhysics.h"

namespace pelluvia {

CommonServices::CommonServices(const std::string& dataDir, SystemLanguage language, bool dev, std::FILE* out,
                               std::shared_ptr<SqlitePreferences> store)
    : prefs(store ? std::move(store) : std::make_shared<SqlitePreferences>(dataDir + "/prefs.sqlite")),
      events(&noTime_, out),
      storeReport(*prefs, language, toasts),
      notifications(&events),
      analytics(&events, prefs.get()),
      ads(&events, language, dev),
      system(std::make_unique<HeadlessSystem>(&events, language, dev)),
      capture(dataDir),
      picturesFolder(dataDir + "/Pictures"),
      language_(language) {
  // The maker's server words its replies (the save-code dialog) in the player's language.
  http->SetDefaultHeaders({language == SystemLanguage::Japanese ? "Accept-Language: ja" : "Accept-Language: en"});
}

void CommonServices::UseLaunchOptions(const LaunchOptions& options) {
  houseAdsUrl = options.houseAdsUrl;
  if (!options.picturesDir.empty()) picturesFolder = options.picturesDir;
  analytics.UseCollector(options.analyticsCollector);
  // Without the flag the stored choice stays; a flag of false is written too, as 0, and so undoes
  // an earlier opt-out.
  if (options.analyticsOff) {
    prefs->SetInt(MeasurementClient::OptOutKey, *options.analyticsOff ? 1 : 0);
    prefs->Save();
  }
}

Services CommonServices::Make(IClock* clock, IDialogService* dialogs) {
  Services s;
  s.clock = clock;
  s.prefs = prefs.get();
  s.system = system.get();
  s.dialogs = dialogs;
  s.notifications = &notifications;
  s.analytics = &analytics;
  s.ads = &ads;
  s.networkAds = &ads;
  s.events = &events;
  s.toasts = &toasts;
  s.http = http.get();
  s.audio = audio.get();
  s.capture = &capture;
  s.work = &work;
  // A second call with a clock destroys the earlier DesktopShare, so the share pointer in a
  // Services made before it is dead.
  if (clock) {
    share_ = std::make_unique<DesktopShare>(*system, toasts, &events, *clock, work, picturesFolder, language_);
    s.share = share_.get();
  }
  // Hooks run last, so they can replace what is set above as well as add to it.
  for (auto& hook : hooks) hook(s);
  return s;
}

std::unique_ptr<World> CommonServices::MakeWorld(Services services, uint64_t seed, int width, int height) {
  // Every launch swims in a fresh physics world; the step hook keeps it alive as long as the world.
  auto physics = std::make_shared<Box2DPhysics>();
  if (!services.physics) services.physics = physics.get();
  auto world = std::make_unique<World>(services, seed);
  // Physics supplied by a hook is not stepped here; the local world is then dropped on return.
  if (services.physics == physics.get()) world->physicsStep = [physics](float dt) { physics->Step(dt); };
  InstallScreen(*world, width, height);
  ads.Attach(*world, houseAdsUrl);
  return world;
}

Screen& InstallScreen(World& world, int width, int height) {
  GameObject& o = world.CreateObject("Screen");
  world.DontDestroyOnLoad(o);
  Screen& s = o.AddComponent<Screen>();
  s.width = width;
  s.height = height;
  // The safe area starts as the whole output: 720 x 1280 gives {0, 0, 720, 1280}.
  s.safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  return s;
}

}  // namespace pelluvia
