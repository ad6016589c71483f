#include "platform/headless/HeadlessGame.h"

#include "platform/Assets.h"
#include "platform/Camera.h"
#include "platform/driver/KeyRouting.h"
#include "platform/headless/LogEvents.h"
#include "platform/render/Capture.h"
#include "platform/headless/RecordingAudio.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

namespace pelluvia {

namespace {
int64_t NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

HeadlessGame::HeadlessGame(HeadlessOptions options)
    : options_(std::move(options)),
      clock_(options_.clockMicros.value_or(NowMicros()), options_.zone),
      common_(options_.dataDir, options_.language, options_.dev, options_.out, options_.store),
      dialogs_(&common_.events) {
  common_.UseLaunchOptions(options_);
  common_.analytics.UseScriptedIds(options_.seed, &clock_);  // a seeded run repeats, analytics id too
  if (options_.makeNotifications) notifications_ = options_.makeNotifications(&common_.events);
  if (options_.verbose) logEvents_ = std::make_unique<LogEvents>(&common_.events);
  auto audio = std::make_unique<RecordingAudio>(&common_.events, FindAssetRoot(options_.assetDir));
  audio_ = audio.get();
  common_.audio = std::move(audio);
}

HeadlessGame::~HeadlessGame() {
  EndLaunch();
  canvas_.reset();
}

Services HeadlessGame::MakeServices() {
  Services s = common_.Make(&clock_, &dialogs_);
  if (notifications_) s.notifications = notifications_.get();
  for (auto& hook : serviceHooks) hook(*this, s);
  return s;
}

void HeadlessGame::EndLaunch() {
  if (!world_) return;
  common_.prefs->Save();  // the engine saves when the app quits
  common_.EndWorld();
  audio_->SetTime(nullptr);
  world_.reset();
  dialogs_.DiscardAll();
}

void HeadlessGame::Launch() {
  EndLaunch();
  world_ = common_.MakeWorld(MakeServices(), options_.seed, static_cast<int>(kCanvasWidth),
                             static_cast<int>(kCanvasHeight));
  common_.UseTime(&world_->time());
  audio_->SetTime(&world_->time());
  if (options_.registerScenes) options_.registerScenes(*world_);
  common_.storeReport.Begin(*world_, options_.bootScene);
}

std::string HeadlessGame::MakeCanvas() {
  if (canvas_) return "";
  try {
    canvas_ = std::make_unique<OffscreenCanvas>(shotWidth_, shotHeight_, FindAssetRoot(options_.assetDir),
                                                options_.overlays);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string HeadlessGame::Shot(const std::string& path) {
  if (std::string error = MakeCanvas(); !error.empty()) return error;
  // The frame the player sees: open dialogs as cards over the dimmed game, as the window draws them.
  return canvas_->Shot(*world_, path, dialogs_.open());
}

std::string HeadlessGame::Key(const std::string& name) {
  if (name != "enter" && name != "escape") return "key wants enter or escape headless";
  RouteAnswerKey(*world_, dialogs_, name == "enter" ? AnswerKey::Enter : AnswerKey::Escape);
  Frames(1);
  return "";
}

std::string HeadlessGame::Resize(int width, int height) {
  shotWidth_ = width;
  shotHeight_ = height;
  canvas_.reset();  // made again at the new size by the next picture
  if (Screen* screen = world_->FindObjectOfType<Screen>(true)) {
    screen->width = width;
    screen->height = height;
    screen->safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  }
  Frames(1);
  return "";
}

void HeadlessGame::AnswerCaptures() {
  if (!common_.capture.pending()) return;
  // Without a window nothing is drawn unless a picture is asked for: this frame is, now.
  if (std::string error = MakeCanvas(); !error.empty()) Log::Error("no picture of the frame: {}", error);
  if (!canvas_) return common_.capture.DiscardAll();
  FrameRenderer& frame = canvas_->renderer();
  frame.Draw(*world_, FrameRenderer::FrameUse::Picture);
  common_.capture.Read(frame.sdl(), frame.Layout(*world_).screen);
}

nlohmann::json HeadlessGame::OpenDialogs() {
  nlohmann::json dialogs = nlohmann::json::array();
  for (auto& d : dialogs_.open()) dialogs.push_back(d.ToJson());
  return dialogs;
}

void HeadlessGame::Frames(long long n) {
  for (long long i = 0; i < n; ++i) {
    // Replies land on the frame after their request, whatever the real time it took, so runs
    // repeat; a request is bounded by its own timeout.
    common_.http->WaitIdle(15);
    common_.work.WaitIdle(15);  // so does a picture written in the background
    clock_.Advance(kFrameSeconds);
    world_->Step(kFrameSeconds);
    AnswerCaptures();
  }
}

void HeadlessGame::RunSeconds(double seconds) { Frames(static_cast<long long>(std::ceil(seconds / kFrameSeconds - 1e-9))); }

void HeadlessGame::Pause() {
  world_->SetPaused(true);
  common_.prefs->Save();  // the engine saves when the app goes to the background
}

void HeadlessGame::Resume() { world_->SetPaused(false); }

int RunHeadlessScript(HeadlessOptions options, const std::string& scriptPath) {
  if (!scriptPath.empty() && scriptPath != "-" && !std::ifstream(scriptPath)) {
    std::fprintf(stderr, "pelluvia: cannot read the script %s\n", scriptPath.c_str());
    return 2;
  }
  HeadlessGame game(std::move(options));
  game.Launch();
  return RunScriptFile(game, scriptPath);
}

}  // namespace pelluvia
