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
#include "platform/driver/CommonServices.h"
#include "platform/driver/LaunchOptions.h"
#include "platform/driver/ScriptHost.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/headless/JsonEventSink.h"
#include "platform/render/FrameRenderer.h"

namespace pelluvia {

struct HeadlessOptions : LaunchOptions {
  HeadlessOptions() { out = stdout; }
  bool verbose = false;                // log lines also as "log" events
  std::string serverRoot;              // empty: the default
  // Another notification service in place of the recorder (given the event sink); empty: the recorder.
  std::function<std::unique_ptr<INotificationService>(IEventSink*)> makeNotifications;
};

class OffscreenCanvas;

class RecordingAudio;
class LogEvents;

class HeadlessGame : public ScriptHost {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  explicit HeadlessGame(HeadlessOptions options);
  ~HeadlessGame() override;

  // Starts a launch from the boot scene (ends the running one first, saving its store).
  void Launch() override;
  void Frames(long long n) override;
  void RunSeconds(double seconds);
  void Pause() override;
  void Resume() override;

  // Executes one script line; returns an error text, or empty on success. `dump` output and
  // `shot` go through the event sink.
  std::string Exec(const std::string& line) { return ExecScriptLine(*this, line); }
  nlohmann::json Dump() { return DumpWorld(*this); }
  // Draws the frame off screen and saves it as PNG (the canvas is made on the first picture).
  std::string Shot(const std::string& path) override;
  // Enter and Escape as the window routes them (dialogs, then panels and the menu).
  std::string Key(const std::string& name) override;
  // The size of the pictures `shot` takes (the screen the game sees follows).
  std::string Resize(int width, int height) override;

  World& world() override { return *world_; }
  ManualClock& clock() { return clock_; }
  SqlitePreferences& prefs() { return *common_.prefs; }
  HeadlessDialogs& dialogs() { return dialogs_; }
  HeadlessNotifications& notifications() { return common_.notifications; }
  MeasurementClient& analytics() { return common_.analytics; }
  JsonEventSink& events() { return common_.events; }
  // Extra per-launch set-up a back end adds (audio, physics, http): called after the world is built.
  std::vector<std::function<void(HeadlessGame&, Services&)>> serviceHooks;

 private:
  IPreferences& preferences() override { return *common_.prefs; }
  IEventSink& eventSink() override { return common_.events; }
  void AdvanceClock(double seconds) override { clock_.Advance(seconds); }
  void SetClock(int64_t unixMicros) override { clock_.Set(unixMicros); }
  bool AnswerOldestDialog(bool yes) override { return dialogs_.AnswerOldest(yes); }
  nlohmann::json OpenDialogs() override;
  Services MakeServices();
  void EndLaunch();
  std::string MakeCanvas();  // the off-screen canvas, made on the first picture
  void AnswerCaptures();     // draws the frame just stepped when a picture of it is waited for

  HeadlessOptions options_;
  ManualClock clock_;
  CommonServices common_;
  HeadlessDialogs dialogs_;
  std::unique_ptr<World> world_;
  std::unique_ptr<OffscreenCanvas> canvas_;
  int shotWidth_ = static_cast<int>(kCanvasWidth), shotHeight_ = static_cast<int>(kCanvasHeight);
  std::unique_ptr<INotificationService> notifications_;  // from options_.makeNotifications
  RecordingAudio* audio_ = nullptr;
  std::unique_ptr<LogEvents> logEvents_;
};

// Runs a script (a file, or standard input for "" or "-") against a headless game: one JSON
// event per line on standard output; errors name the line. Returns the process exit code.
int RunHeadlessScript(HeadlessOptions options, const std::string& scriptPath);

}  // namespace pelluvia
