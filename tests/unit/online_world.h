// A small main scene for the online features: the canvas, a creature (not swimming), the care
// clock's time manager and the transfer manager, with the real preference store, the real HTTP
// client and recorded dialogs, talking to a fake maker's server on loopback.
#pragma once
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/Define.h"
#include "care/TimeManager.h"
#include "creature/Player.h"
#include "fake_maker_server.h"
#include "online/DataTransferCodeInputPanel.h"
#include "online/DataTransferManager.h"
#include "platform/Clock.h"
#include "platform/SqlitePreferences.h"
#include "platform/World.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/http/SocketClient.h"

namespace pelluvia::test {

// Runs a World on a real preference file and a real HTTP client that talks to a fake server owned
// by the fixture. SetUp clears a scratch folder and points Define at that server; the test then
// calls Start, which makes the store, the services and the scene, so the frame helpers and Find
// can be used only after it. A frame polls HTTP, moves the manual clock and then steps the world,
// in that order. Emitted events gather in one sink, and the Stored readers open the database file
// anew.
struct OnlineEvents : IEventSink {
  void Emit(const std::string& event, nlohmann::json fields) override {
    // Set last, so a field the sender also named "event" is overwritten by the real name.
    fields["event"] = event;
    lines.push_back(std::move(fields));
  }
  std::vector<nlohmann::json> Of(const std::string& event) const {
    std::vector<nlohmann::json> out;
    // The const lookup of "event" needs the key to exist, which Emit guarantees; lines pushed by
    // hand must carry it too.
    for (auto& l : lines)
      if (l["event"] == event) out.push_back(l);
    return out;
  }
  std::vector<nlohmann::json> lines;
};

class OnlineWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart, and the removal below clears what an
    // earlier process with the same id left.
    dir_ = std::filesystem::temp_directory_path() /
           ("pelluvia-online-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    errors_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    errors_->set_level(spdlog::level::err);
    errors_->set_pattern("%v");
    spdlog::default_logger()->sinks().push_back(errors_);
    Define::UseServerRoot(server.Root());
  }

  void TearDown() override {
    // The world goes first, as its services hold a raw pointer to the preferences.
    world.reset();
    prefs.reset();
    Define::UseServerRoot("");
    auto& sinks = spdlog::default_logger()->sinks();
    // The default logger is shared by the whole process, so a sink left here would go on
    // collecting in later tests.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), errors_), sinks.end());
    std::filesystem::remove_all(dir_);
  }

  // Builds the world and loads the small scene.
  void Start(SystemLanguage language = SystemLanguage::English) {
    Define::UseLanguage(language);
    prefs = std::make_unique<SqlitePreferences>((dir_ / "prefs.db").string());
    system = std::make_unique<HeadlessSystem>(&events, language, false);
    Services s;
    s.clock = &clock;
    s.prefs = prefs.get();
    s.system = system.get();
    s.dialogs = &dialogs;
    s.http = &http;
    s.events = &events;
    world = std::make_unique<World>(s);
    world->RegisterScene("default", [this](World& w) {
      // Start's own load makes this 1, so a reload during the test shows as 2.
      ++sceneLoads;
      w.CreateObject("Canvas").AddComponent<UiRect>().size = {540, 960};
      w.CreateObject("Player").AddComponent<Player>().enabled = false;  // identity only, no swimming
      w.CreateObject("TimeManager").AddComponent<TimeManager>();
      w.CreateObject("DataTransferManager").AddComponent<DataTransferManager>().codeInputPanelPrefab =
          DataTransferCodeInputPanelPrefab;
    });
    world->LoadScene("default");
    Frames(1);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      http.Poll();
      clock.Advance(1.0 / 60);
      world->Step(1.0 / 60);
    }
  }
  // Steps frames until `done` holds; the real-time limit is only a safety net for a broken build.
  bool RunUntil(const std::function<bool()>& done) {
    // Sockets need real time, while the game clock moves just 1/60 s a frame; hence a steady
    // deadline and a short sleep between frames. The condition is asked once more at the end, so
    // it must be harmless to call repeatedly.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  bool RunUntilDialog() { return RunUntil([this] { return !dialogs.open().empty(); }); }

  template <class T>
  T& Find() {
    T* t = world->FindObjectOfType<T>();
    EXPECT_NE(t, nullptr);
    return *t;
  }
  std::vector<std::string> ErrorLines() const { return errors_->last_formatted(); }
  // What the last save made durable.
  std::string StoredString(const std::string& key) const {
    // A second connection reads the file, not the live store's memory, and "<absent>" tells a
    // missing key from an empty string.
    SqlitePreferences again((dir_ / "prefs.db").string());
    return again.GetString(key, "<absent>");
  }
  int StoredInt(const std::string& key) const {
    SqlitePreferences again((dir_ / "prefs.db").string());
    return again.GetInt(key, -1);
  }

  FakeMakerServer server;
  // Microseconds since the epoch.
  ManualClock clock{1'764'576'000'000'000, "UTC"};  // 2025-12-01 08:00:00 UTC
  OnlineEvents events;
  // Takes the address of events, so it must be declared after it: members are made in this order
  // and destroyed in reverse.
  HeadlessDialogs dialogs{&events};
  http::SocketClient http;
  std::unique_ptr<SqlitePreferences> prefs;
  std::unique_ptr<HeadlessSystem> system;
  std::unique_ptr<World> world;
  int sceneLoads = 0;

 private:
  std::filesystem::path dir_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> errors_;
};

}  // namespace pelluvia::test
