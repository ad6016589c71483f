// The whole game in the headless back end, in a fresh data folder, keeping every event it emits.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Define.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessGame.h"
#include "scenes/Scenes.h"

namespace pelluvia::test {

struct GameOptions {
  std::string clock = "2024-01-01T00:00:00Z";
  std::string zone = "UTC";
  SystemLanguage language = SystemLanguage::English;
  bool dev = false;
  uint64_t seed = 1;
  std::string server = "";  // root of a maker's server to talk to (notices, ads); empty: the default
};

class GameFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    game.reset();
    Define::UseServerRoot("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Starts a first launch on an empty store (or on the store left by an earlier Start in this test).
  void Start(GameOptions o = {}) {
    if (dir_.empty()) {
      dir_ = std::filesystem::temp_directory_path() /
             ("pelluvia-scene-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
    }
    Define::UseLanguage(o.language);
    if (!o.server.empty()) Define::UseServerRoot(o.server);
    HeadlessOptions h;
    h.dataDir = dir_.string();
    int64_t micros = 0;
    ASSERT_TRUE(ParseIsoTime(o.clock, micros)) << o.clock;
    h.clockMicros = micros;
    h.zone = o.zone;
    h.language = o.language;
    h.seed = o.seed;
    h.dev = o.dev;
    h.out = nullptr;
    h.registerScenes = RegisterScenes;
    h.bootScene = BOOT_SCENE;
    // The house ads come from, and page views go to, only a server the test names.
    if (!o.server.empty()) {
      h.houseAdsUrl = Define::Instance().HOUSE_ADS_URL;
      h.analyticsCollector = Define::Instance().ANALYTICS_COLLECTOR_URL;
    }
    game.reset();
    game = std::make_unique<HeadlessGame>(std::move(h));
    game->events().observer = [this](const nlohmann::json& e) { events.push_back(e); };
    game->Launch();
  }

  // Runs script lines; a failing line fails the test.
  void Run(const std::string& lines) {
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      std::string error = game->Exec(line);
      ASSERT_TRUE(error.empty()) << line << ": " << error;
    }
  }

  nlohmann::json Dump() { return game->Dump(); }
  std::string TextOf(const std::string& name) { return Dump()["texts"].value(name, std::string("<none>")); }

  std::vector<nlohmann::json> EventsOf(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (auto& e : events)
      if (e["event"] == kind) out.push_back(e);
    return out;
  }
  std::vector<std::string> States() const {
    std::vector<std::string> out;
    for (auto& e : EventsOf("state")) out.push_back(e["state"]);
    return out;
  }
  std::vector<std::string> Pages() const {
    std::vector<std::string> out;
    for (auto& e : EventsOf("page")) out.push_back(e["name"]);
    return out;
  }

  std::filesystem::path dir_;
  std::unique_ptr<HeadlessGame> game;
  std::vector<nlohmann::json> events;
};

}  // namespace pelluvia::test
