// The whole game without a window: a world with the headless services, an injectable clock,
// zone, language, frame time and seed, driven line by line by the driver's script language.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SqlitePreferences.h"
#include "platform/World.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/headless/JsonEventSink.h"

namespace pelluvia {

struct HeadlessOptions {
  std::string dataDir;                 // required: where the preference store lives
  std::optional<int64_t> clockMicros;  // start of the wall clock; default now
  std::string zone;                    // IANA zone; empty: the system's
  SystemLanguage language = SystemLanguage::Japanese;
  uint64_t seed = 1;
  bool dev = false;
  std::string serverRoot;              // empty: the default
  std::FILE* out = stdout;             // JSON lines; nullptr to keep them only for the observer
  std::function<void(World&)> registerScenes;
  std::string bootScene;
};

class HeadlessGame {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  explicit HeadlessGame(HeadlessOptions options);
  ~HeadlessGame();

  // Starts a launch from the boot scene (ends the running one first, saving its store).
  void Launch();
  void Frames(long long n);
  void RunSeconds(double seconds);
  void Pause();
  void Resume();

  // Executes one script line; returns an error text, or empty on success. `dump` output and
  // `shot` go through the event sink.
  std::string Exec(const std::string& line);
  nlohmann::json Dump();

  World& world() { return *world_; }
  ManualClock& clock() { return clock_; }
  SqlitePreferences& prefs() { return *prefs_; }
  HeadlessDialogs& dialogs() { return dialogs_; }
  HeadlessNotifications& notifications() { return notifications_; }
  HeadlessAnalytics& analytics() { return analytics_; }
  JsonEventSink& events() { return events_; }
  // Extra per-launch set-up a back end adds (audio, physics, http): called after the world is built.
  std::vector<std::function<void(HeadlessGame&, Services&)>> serviceHooks;

 private:
  Services MakeServices();
  void EndLaunch();

  HeadlessOptions options_;
  ManualClock clock_;
  std::unique_ptr<SqlitePreferences> prefs_;
  Time noTime_;
  JsonEventSink events_;
  HeadlessDialogs dialogs_;
  HeadlessNotifications notifications_;
  HeadlessAnalytics analytics_;
  HeadlessAds ads_;
  HeadlessSystem system_;
  std::unique_ptr<World> world_;
};

// Runs a script (a file, or standard input for "" or "-") against a headless game: one JSON
// event per line on standard output; errors name the line. Returns the process exit code.
int RunHeadlessScript(HeadlessOptions options, const std::string& scriptPath);

}  // namespace pelluvia
