// One frame of the main scene ("default") in the headless back end: every component's update,
// routines, tweens, the physics step and the end of frame, after a first launch has settled.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Define.h"
#include "care/FoodManager.h"
#include "platform/headless/HeadlessGame.h"
#include "scenes/Scenes.h"

namespace pelluvia {
namespace {

struct DefaultScene {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pelluvia-frame-bench-" + std::to_string(::getpid()));
  std::unique_ptr<HeadlessGame> game;

  DefaultScene() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Define::UseLanguage(SystemLanguage::English);
    HeadlessOptions o;
    o.dataDir = dir.string();
    o.clockMicros = 1714521600LL * 1000000;  // 2024-05-01T00:00:00Z
    o.zone = "UTC";
    o.language = SystemLanguage::English;
    o.out = nullptr;
    o.registerScenes = RegisterScenes;
    o.bootScene = BOOT_SCENE;
    game = std::make_unique<HeadlessGame>(std::move(o));
    game->Launch();
    // Through boot and "push" into "default"; close the first launch's dialogs; let it swim.
    game->Frames(30);
    while (game->dialogs().AnswerOldest(true)) {
    }
    game->Frames(120);
  }
  ~DefaultScene() {
    game.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_DefaultSceneFrame(benchmark::State& state) {
  DefaultScene scene;
  if (scene.game->world().sceneName() != "default") state.SkipWithError("the main scene did not load");
  for (auto _ : state) scene.game->Frames(1);
  state.counters["objects"] = static_cast<double>(scene.game->world().objects().size());
}
BENCHMARK(BM_DefaultSceneFrame)->Unit(benchmark::kMicrosecond);

// The same frame with 100 pellets sinking in the tank (the creature chasing the nearest).
void BM_DefaultSceneFrameWith100Pellets(benchmark::State& state) {
  DefaultScene scene;
  auto* food = scene.game->world().FindObjectOfType<FoodManager>();
  if (!food) state.SkipWithError("no food manager");
  for (auto _ : state) {
    if (food->foodObjList.size() < 100) {  // eaten or fallen: top up outside the timing
      state.PauseTiming();
      while (food->foodObjList.size() < 100) food->PostFood();
      state.ResumeTiming();
    }
    scene.game->Frames(1);
  }
  state.counters["pellets"] = static_cast<double>(food->foodObjList.size());
}
BENCHMARK(BM_DefaultSceneFrameWith100Pellets)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelluvia
