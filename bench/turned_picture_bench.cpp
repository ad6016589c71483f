// Turning the creature's picture as the window draws it at 1080 x 1920 (131 pixels square), by
// a new angle each time: our one pass, and SDL's software renderer's turning copy beside it.
#include <benchmark/benchmark.h>

#include "platform/Assets.h"
#include "platform/render/PictureLoader.h"
#include "platform/render/SizedTexture.h"
#include "platform/render/TurnedPictures.h"

namespace pelluvia {
namespace {

struct Creature {
  PictureLoader loader{FindAssetRoot(), {}};
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  SDL_Surface* sized = nullptr;
  Creature() {
    std::string error;
    LoadedSurface picture = loader.Load("kumanomi_0", error);
    if (picture) sized = MakeSizedSurface(*picture, 131, 131, {255, 255, 255, 255}, false);
  }
  SDL_Texture* Straight() { return SDL_CreateTextureFromSurface(renderer, sized); }
  ~Creature() {
    SDL_FreeSurface(sized);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
  }
};

void BM_TurnTheCreature(benchmark::State& state) {
  Creature c;
  if (!c.sized) return state.SkipWithError("no creature picture");
  Premultiply(*c.sized);
  const SDL_Rect part = OpaquePart(*c.sized);
  TurnedPictures turned(c.renderer);
  double angle = 0;
  for (auto _ : state) {
    auto piece = turned.Get(*c.sized, part, 1, angle += 1.3, SDL_FLIP_NONE, 200.3f, 200.6f);
    SDL_RenderCopyF(c.renderer, piece.texture, nullptr, &piece.dst);
    SDL_RenderFlush(c.renderer);
    turned.Sweep();
  }
}
BENCHMARK(BM_TurnTheCreature)->Unit(benchmark::kMicrosecond);

void BM_TurnTheCreatureBySdl(benchmark::State& state) {
  Creature c;
  if (!c.sized) return state.SkipWithError("no creature picture");
  SDL_Texture* t = c.Straight();
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  double angle = 0;
  const SDL_FRect dst{134.8f, 135.1f, 131, 131};
  for (auto _ : state) {
    SDL_RenderCopyExF(c.renderer, t, nullptr, &dst, angle += 1.3, nullptr, SDL_FLIP_NONE);
    SDL_RenderFlush(c.renderer);
  }
  SDL_DestroyTexture(t);
}
BENCHMARK(BM_TurnTheCreatureBySdl)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelluvia
