// Drawing one frame of the settled main scene through SDL's software renderer on a surface of the
// window's format (what the window does each frame, without the X server's part), each frame drawn
// whole: at the window's starting size, plain and with the menu open over it, and at 1080 x 1920
// with water two days old (the usual case: the water is below 100 % almost always, so the tank is
// tinted); that last one also as the window draws it, only what changed since the frame before.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "SettledScene.h"
#include "platform/Assets.h"
#include "platform/render/Capture.h"
#include "lights/LightChanger.h"
#include "lights/LightChanger.h"
#include "ui/ButtonManager.h"

namespace pelluvia {
namespace {

struct DrawnScene : SettledScene {
  std::unique_ptr<OffscreenCanvas> canvas;

  // `lightMode` -1: the game's own first mode.
  explicit DrawnScene(int width = 405, int height = 720, double waterAgeDays = 0, bool partial = false,
                      int lightMode = -1)
      : SettledScene(SystemLanguage::Japanese, "draw") {
    if (auto* lights = game->world().FindObjectOfType<LightChanger>(); lights && lightMode >= 0) {
      while (lights->CurrentMode() != lightMode) lights->progressLightType();
      game->Frames(30);
    }
    if (waterAgeDays > 0) {
      game->clock().Advance(waterAgeDays * 86400);
      game->RunSeconds(11);  // the water's next reading tints the tank
    }
    canvas = std::make_unique<OffscreenCanvas>(width, height, FindAssetRoot(), std::vector<FrameRenderer::OverlaySource>{});
    canvas->renderer().SetPartial(partial);
    canvas->renderer().Draw(game->world());  // pictures and texts made once, outside the timing
  }
  ~DrawnScene() { canvas.reset(); }
  void Frame() {
    game->Frames(1);
    canvas->renderer().Draw(game->world());
    SDL_RenderFlush(canvas->renderer().sdl());  // the software renderer draws on the flush
  }
};

void BM_DrawDefaultScene(benchmark::State& state) {
  DrawnScene scene;
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_DrawDefaultScene)->Unit(benchmark::kMicrosecond);

void BM_DrawDefaultSceneWithTheMenuOpen(benchmark::State& state) {
  DrawnScene scene;
  auto* buttons = scene.game->world().FindObjectOfType<ButtonManager>();
  if (!buttons) return state.SkipWithError("no button manager");
  buttons->OnButtonInput("menu");
  scene.game->Frames(60);  // past the menu's fade
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_DrawDefaultSceneWithTheMenuOpen)->Unit(benchmark::kMicrosecond);

void BM_DrawDefaultSceneDirtyWater1080x1920(benchmark::State& state) {
  DrawnScene scene(1080, 1920, 2);
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_DrawDefaultSceneDirtyWater1080x1920)->Unit(benchmark::kMicrosecond);

void BM_DrawDefaultSceneDirtyWater1080x1920OnlyWhatChanged(benchmark::State& state) {
  DrawnScene scene(1080, 1920, 2, true);
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_DrawDefaultSceneDirtyWater1080x1920OnlyWhatChanged)->Unit(benchmark::kMicrosecond);

// The same two with the lights off (the fifth mode): the tank, the creature and the interface alone.
void BM_DrawDefaultSceneDirtyWater1080x1920LightsOff(benchmark::State& state) {
  DrawnScene scene(1080, 1920, 2, state.range(0) != 0, 4);
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_DrawDefaultSceneDirtyWater1080x1920LightsOff)->ArgName("onlyWhatChanged")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelluvia

namespace pelluvia {
namespace {

// The same frame in each light mode (0 to 3 lit, 4 off), stepped to from the menu's light row's
// owner and settled for a few seconds, so beams, pools and bursts are all in their pictures.
void BM_DrawDefaultSceneInLightMode(benchmark::State& state) {
  DrawnScene scene;
  auto* lights = scene.game->world().FindObjectOfType<LightChanger>();
  if (!lights) return state.SkipWithError("no light changer");
  while (lights->CurrentMode() != state.range(0)) lights->progressLightType();
  scene.game->Frames(300);
  scene.canvas->renderer().Draw(scene.game->world());
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_DrawDefaultSceneInLightMode)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelluvia
