// A picture of the tank: what the game thread pays (reading the drawn frame back) and what the
// worker does meanwhile (PNG encoding, writing the file whole), for the window's starting size
// and the full canvas.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "SettledScene.h"
#include "platform/Assets.h"
#include "platform/FileWrite.h"
#include "platform/PngEncode.h"
#include "platform/render/Capture.h"
#include "platform/render/FrameReader.h"

namespace pelluvia {
namespace {

// Times the two halves of saving a picture apart from each other. Tank draws the settled scene
// once on an off-screen canvas and keeps the frame read back in pixels. The read benchmark then
// repeats only the reading of that drawn frame, and the encode benchmark works only from the kept
// pixels, so it relies on the callback having filled them by the end of the constructor.
struct Tank : SettledScene {
  std::unique_ptr<OffscreenCanvas> canvas;
  FrameReader reader{"."};
  std::shared_ptr<const FramePixels> pixels;

  Tank(int w, int h) : SettledScene(SystemLanguage::Japanese, "picture") {
    canvas = std::make_unique<OffscreenCanvas>(w, h, FindAssetRoot(), std::vector<FrameRenderer::OverlaySource>{});
    Read();
  }
  ~Tank() { canvas.reset(); }
  void Read() {
    FrameRenderer& frame = canvas->renderer();
    frame.Draw(game->world());
    // ReadFrame only hands over the callback; the Read after it gets the renderer and the screen's
    // rectangle, so the two calls go in pairs.
    reader.ReadFrame(std::nullopt, [this](std::shared_ptr<const FramePixels> p, const std::string&) { pixels = p; });
    reader.Read(frame.sdl(), frame.Layout(game->world()).screen);
  }
};

void BM_ReadDrawnFrame(benchmark::State& state) {
  Tank tank(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  FrameRenderer& frame = tank.canvas->renderer();
  for (auto _ : state) {
    tank.reader.ReadFrame(std::nullopt, [](std::shared_ptr<const FramePixels> p, const std::string&) {
      benchmark::DoNotOptimize(p);
    });
    tank.reader.Read(frame.sdl(), frame.Layout(tank.game->world()).screen);
  }
}
BENCHMARK(BM_ReadDrawnFrame)->Args({405, 720})->Args({540, 960})->Unit(benchmark::kMicrosecond);

void BM_EncodeAndWritePicture(benchmark::State& state) {
  Tank tank(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // The file lies in the scene's own folder, which the base destructor removes.
  const std::string path = (tank.dir / "bench.png").string();
  // Kept outside the loop so that its storage can be reused and its last size is there for the
  // counter.
  std::vector<unsigned char> png;
  for (auto _ : state) {
    EncodePng(*tank.pixels, png);
    WriteFileReplacing(path, png);
  }
  state.counters["kB"] = static_cast<double>(png.size()) / 1024;
}
BENCHMARK(BM_EncodeAndWritePicture)->Args({405, 720})->Args({540, 960})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelluvia
