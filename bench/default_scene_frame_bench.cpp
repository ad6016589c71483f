// One frame of the main scene ("default") in the headless back end: every component's update,
// routines, tweens, the physics step and the end of frame, after a first launch has settled.
#include <benchmark/benchmark.h>

#include "SettledScene.h"
#include "care/FoodManager.h"

namespace pelluvia {
namespace {

void BM_DefaultSceneFrame(benchmark::State& state) {
  SettledScene scene;
  if (scene.game->world().sceneName() != "default") state.SkipWithError("the main scene did not load");
  for (auto _ : state) scene.game->Frames(1);
  state.counters["objects"] = static_cast<double>(scene.game->world().objects().size());
}
BENCHMARK(BM_DefaultSceneFrame)->Unit(benchmark::kMicrosecond);

// The same frame with 100 pellets sinking in the tank (the creature chasing the nearest).
void BM_DefaultSceneFrameWith100Pellets(benchmark::State& state) {
  SettledScene scene;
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
