// The main scene ("default") in the headless back end after a first launch has settled: through
// boot and "push", the first launch's dialogs closed, two seconds of swimming.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Define.h"
#include "platform/headless/HeadlessGame.h"
#include "scenes/Scenes.h"

namespace pelluvia {

struct SettledScene {
  std::filesystem::path dir;
  std::unique_ptr<HeadlessGame> game;

  // `collector`: where page views go (empty: nowhere).
  explicit SettledScene(SystemLanguage language = SystemLanguage::English, const char* name = "frame",
                        const std::string& collector = "")
      : dir(std::filesystem::temp_directory_path() /
            ("pelluvia-" + std::string(name) + "-bench-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Define::UseLanguage(language);
    HeadlessOptions o;
    o.dataDir = dir.string();
    o.clockMicros = 1714521600LL * 1000000;  // 2024-05-01T00:00:00Z
    o.zone = "UTC";
    o.language = language;
    o.out = nullptr;
    o.registerScenes = RegisterScenes;
    o.bootScene = BOOT_SCENE;
    o.analyticsCollector = collector;
    game = std::make_unique<HeadlessGame>(std::move(o));
    game->Launch();
    game->Frames(30);
    while (game->dialogs().AnswerOldest(true)) {
    }
    game->Frames(120);
  }
  ~SettledScene() {
    game.reset();
    std::filesystem::remove_all(dir);
  }
};

}  // namespace pelluvia
