// Drawing one frame of the settled main scene through SDL's software renderer at the window's
// starting size (what the window does each frame, without the X server's part), plain and with
// the menu open over it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "SettledScene.h"
#include "platform/Assets.h"
#include "platform/render/Capture.h"
#include "ui/ButtonManager.h"

namespace pelluvia {
namespace {

struct DrawnScene : SettledScene {
  std::unique_ptr<OffscreenCanvas> canvas;

  DrawnScene() : SettledScene(SystemLanguage::Japanese, "draw") {
    canvas = std::make_unique<OffscreenCanvas>(405, 720, FindAssetRoot(), std::vector<FrameRenderer::OverlaySource>{});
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

}  // namespace
}  // namespace pelluvia
