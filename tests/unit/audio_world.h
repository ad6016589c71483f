// A world with the real preference store in a fresh folder and the recording audio back end over
// the committed clips; it keeps the audio events and the error lines of the diagnostic log.
#pragma once
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "platform/SqlitePreferences.h"
#include "platform/World.h"
#include "platform/headless/RecordingAudio.h"

namespace pelluvia::test {

struct AudioEvents : IEventSink {
  void Emit(const std::string& event, nlohmann::json fields) override {
    fields["event"] = event;
    lines.push_back(std::move(fields));
  }
  // "bgm play bgm_tide", ... for the events of one kind and action.
  std::vector<std::string> Names(const std::string& event, const std::string& action) const {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (l["event"] == event && l["action"] == action) out.push_back(l["name"].get<std::string>());
    return out;
  }
  std::vector<nlohmann::json> lines;
};

class AudioWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pelluvia-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    prefs = std::make_unique<SqlitePreferences>((dir_ / "prefs.db").string());
    audio = std::make_unique<RecordingAudio>(&events, PELLUVIA_SOURCE_ASSET_DIR);
    Services services;
    services.prefs = prefs.get();
    services.audio = audio.get();
    world = std::make_unique<World>(services);
    audio->SetTime(&world->time());
    world->RegisterScene("default", [](World&) {});
    errors_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    errors_->set_level(spdlog::level::err);
    errors_->set_pattern("%v");
    spdlog::default_logger()->sinks().push_back(errors_);
  }
  void TearDown() override {
    auto& sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), errors_), sinks.end());
    world.reset();
    prefs.reset();
    std::filesystem::remove_all(dir_);
  }

  AudioManager& manager() { return AudioManager::Instance(*world); }
  void Steps(int n, double dt) {
    for (int i = 0; i < n; ++i) world->Step(dt);
  }
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> lines = errors_->last_formatted();
    for (auto& l : lines)
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    return lines;
  }
  // Opens the store again from disk: what a save made durable.
  int StoredInt(const std::string& key) const {
    SqlitePreferences again((dir_ / "prefs.db").string());
    return again.GetInt(key, -1);
  }

  AudioEvents events;
  std::unique_ptr<SqlitePreferences> prefs;
  std::unique_ptr<RecordingAudio> audio;
  std::unique_ptr<World> world;

 private:
  std::filesystem::path dir_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> errors_;
};

}  // namespace pelluvia::test
