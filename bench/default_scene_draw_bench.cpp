// Drawing one frame of the settled main scene through SDL's software renderer at the window's
// starting size (what the window does each frame, without the X server's part), plain and with
// the menu open over it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Define.h"
#include "platform/Assets.h"
#include "platform/headless/HeadlessGame.h"
#include "platform/render/Capture.h"
#include "scenes/Scenes.h"
#include "ui/ButtonManager.h"

namespace pelluvia {
namespace {

struct SettledScene {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pelluvia-draw-bench-" + std::to_string(::getpid()));
  std::unique_ptr<HeadlessGame> game;
  std::unique_ptr<OffscreenCanvas> canvas;

  SettledScene() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Define::UseLanguage(SystemLanguage::Japanese);
    HeadlessOptions o;
    o.dataDir = dir.string();
    o.clockMicros = 1714521600LL * 1000000;  // 2024-05-01T00:00:00Z
    o.zone = "UTC";
    o.language = SystemLanguage::Japanese;
    o.out = nullptr;
    o.registerScenes = RegisterScenes;
    o.bootScene = BOOT_SCENE;
    game = std::make_unique<HeadlessGame>(std::move(o));
    game->Launch();
    game->Frames(30);
    while (game->dialogs().AnswerOldest(true)) {
    }
    game->Frames(120);
    canvas = std::make_unique<OffscreenCanvas>(405, 720, FindAssetRoot(), std::vector<FrameRenderer::OverlaySource>{});
    canvas->renderer().Draw(game->world());  // pictures and texts made once, outside the timing
  }
  ~SettledScene() {
    canvas.reset();
    game.reset();
    std::filesystem::remove_all(dir);
  }
  void Frame() {
    game->Frames(1);
    canvas->renderer().Draw(game->world());
    SDL_RenderFlush(canvas->renderer().sdl());  // the software renderer draws on the flush
  }
};

void BM_DrawDefaultScene(benchmark::State& state) {
  SettledScene scene;
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_DrawDefaultScene)->Unit(benchmark::kMicrosecond);

void BM_DrawDefaultSceneWithTheMenuOpen(benchmark::State& state) {
  SettledScene scene;
  auto* buttons = scene.game->world().FindObjectOfType<ButtonManager>();
  if (!buttons) return state.SkipWithError("no button manager");
  buttons->OnButtonInput("menu");
  scene.game->Frames(60);  // past the menu's fade
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_DrawDefaultSceneWithTheMenuOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelluvia
