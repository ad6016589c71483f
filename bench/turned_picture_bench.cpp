// Turning the creature's picture as the window draws it at 1080 x 1920 (131 pixels square, and
// 580 grown to 60 days), by a new angle each time: our one pass, and SDL's software renderer's
// turning copy beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/render/PictureLoader.h"
#include "platform/render/SizedTexture.h"
#include "platform/render/TurnedPictures.h"

namespace pelluvia {
namespace {

// Compares three ways of turning a picture: through TurnedPictures and a renderer, by TurnPicture
// alone, and by SDL's own rotated copy. Creature holds a software renderer over an off-screen
// surface and the picture resized to a square; sized stays null when loading fails, so each
// benchmark using it checks it first. The first two ways premultiply the pixels and turn only the
// opaque part, while SDL gets the whole picture unchanged.
struct Creature {
  PictureLoader loader{FindAssetRoot(), {}};
  SDL_Surface* target;
  SDL_Renderer* renderer;
  SDL_Surface* sized = nullptr;
  explicit Creature(int size = 131)
      : target(SDL_CreateRGBSurfaceWithFormat(0, size * 3, size * 3, 32, SDL_PIXELFORMAT_RGB888)),
        renderer(SDL_CreateSoftwareRenderer(target)) {
    std::string error;
    LoadedSurface picture = loader.Load("kumanomi_0", error);
    if (picture) sized = MakeSizedSurface(*picture, size, size, {255, 255, 255, 255}, false);
  }
  // The caller owns the texture and destroys it before the renderer goes.
  SDL_Texture* Straight() { return SDL_CreateTextureFromSurface(renderer, sized); }
  ~Creature() {
    SDL_FreeSurface(sized);
    // The renderer draws into target, so it is destroyed before that surface.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
  }
};

void BM_TurnTheCreature(benchmark::State& state) {
  Creature c;
  if (!c.sized) return state.SkipWithError("no creature picture");
  // Changes the pixels in place, so it runs once, before the loop; a second pass would multiply by
  // alpha again.
  Premultiply(*c.sized);
  const SDL_Rect part = OpaquePart(*c.sized);
  TurnedPictures turned(c.renderer);
  double angle = 0;
  for (auto _ : state) {
    // At 1.3 degrees a turn, an angle comes round again only after 3600 turns (13 full circles),
    // so an earlier result is of no use for the next one.
    auto piece = turned.Get(*c.sized, part, 1, angle += 1.3, SDL_FLIP_NONE, 200.3f, 200.6f);
    SDL_RenderCopyF(c.renderer, piece.texture, &piece.src, &piece.dst);
    // SDL may queue the copy; the flush makes the drawing happen inside the timing and before
    // Sweep.
    SDL_RenderFlush(c.renderer);
    turned.Sweep();
  }
}
BENCHMARK(BM_TurnTheCreature)->Unit(benchmark::kMicrosecond);

// The turn alone, for the creature 60 days old (580 pixels across) at 1080 x 1920.
void BM_TurnTheGrownCreature(benchmark::State& state) {
  Creature c(580);
  if (!c.sized) return state.SkipWithError("no creature picture");
  Premultiply(*c.sized);
  const SDL_Rect part = OpaquePart(*c.sized);
  // The view shares the pixels of sized and keeps its pitch, so sized must outlive it. With a
  // pitch of 2320 bytes, a part at x 10, y 20 starts 20 * 2320 + 10 * 4 = 46440 bytes in.
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
      static_cast<Uint8*>(c.sized->pixels) + part.y * c.sized->pitch + part.x * 4, part.w, part.h, 32, c.sized->pitch,
      SDL_PIXELFORMAT_ARGB8888);
  // The diagonal fits the part at any angle, and 2 more pixels leave room for the fractional
  // centre. A fully opaque 580 x 580 picture gives 821 + 2 = 823.
  const int side = static_cast<int>(std::ceil(std::hypot(part.w, part.h))) + 2;
  SDL_Surface* turned = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  double angle = 0;
  for (auto _ : state) {
    // The pivot is the whole picture's centre in the view's coordinates: for a width of 580 and
    // part.x of 10 it is 290 - 10 = 280. The cropped part thus turns about the same point as the
    // full picture would.
    TurnPicture(*view, c.sized->w / 2.0 - part.x, c.sized->h / 2.0 - part.y, angle += 1.3, SDL_FLIP_NONE,
                side / 2.0 + 0.3, side / 2.0 + 0.6, *turned);
    benchmark::DoNotOptimize(turned->pixels);
  }
  state.counters["pixels"] = side * side;
  SDL_FreeSurface(turned);
  SDL_FreeSurface(view);
}
BENCHMARK(BM_TurnTheGrownCreature)->Unit(benchmark::kMicrosecond);

// The same through the 24 frames of its animation in turn, as the window turns them: each frame's
// pixels (1.2 MB) read again from further out than the processor's nearest caches. From `angle`
// on, `step` degrees more each time.
void TurnTheGrownCreatureFrames(benchmark::State& state, double angle, double step) {
  PictureLoader loader{FindAssetRoot(), {}};
  // Holds plain pointers with no destructor, so copies into the vector are harmless and the
  // surfaces are freed by hand at the end.
  struct Frame {
    SDL_Surface* sized = nullptr;
    SDL_Surface* view = nullptr;
    SDL_Rect part{};
  };
  std::vector<Frame> frames;
  int side = 0;
  for (int i = 0; i < 24; ++i) {
    std::string error;
    LoadedSurface picture = loader.Load("kumanomi_" + std::to_string(i), error);
    if (!picture) return state.SkipWithError("no creature picture");
    Frame f;
    f.sized = MakeSizedSurface(*picture, 580, 580, {255, 255, 255, 255}, false);
    if (!f.sized) return state.SkipWithError("no creature picture");
    Premultiply(*f.sized);
    f.part = OpaquePart(*f.sized);
    f.view = SDL_CreateRGBSurfaceWithFormatFrom(static_cast<Uint8*>(f.sized->pixels) + f.part.y * f.sized->pitch + f.part.x * 4,
                                                f.part.w, f.part.h, 32, f.sized->pitch, SDL_PIXELFORMAT_ARGB8888);
    // The largest side of the 24 frames, so that one destination fits each of them.
    side = std::max(side, static_cast<int>(std::ceil(std::hypot(f.part.w, f.part.h))) + 2);
    frames.push_back(f);
  }
  SDL_Surface* turned = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  size_t next = 0;
  for (auto _ : state) {
    const Frame& f = frames[next++ % frames.size()];
    TurnPicture(*f.view, f.sized->w / 2.0 - f.part.x, f.sized->h / 2.0 - f.part.y, angle += step, SDL_FLIP_NONE,
                side / 2.0 + 0.3, side / 2.0 + 0.6, *turned);
    benchmark::DoNotOptimize(turned->pixels);
  }
  SDL_FreeSurface(turned);
  // The view goes first, as it points into the pixels of sized.
  for (Frame& f : frames) SDL_FreeSurface(f.view), SDL_FreeSurface(f.sized);
}
void BM_TurnTheGrownCreatureFrames(benchmark::State& state) { TurnTheGrownCreatureFrames(state, 0, 1.3); }
BENCHMARK(BM_TurnTheGrownCreatureFrames)->Unit(benchmark::kMicrosecond);

// At one angle in degrees: level, and the steep slants a swim upwards holds for seconds.
void BM_TurnTheGrownCreatureFramesAt(benchmark::State& state) {
  // A step of 0 keeps the angle fixed while the frames still change.
  TurnTheGrownCreatureFrames(state, static_cast<double>(state.range(0)), 0);
}
BENCHMARK(BM_TurnTheGrownCreatureFramesAt)->Arg(0)->Arg(45)->Arg(70)->Arg(290)->Unit(benchmark::kMicrosecond);

void BM_TurnTheCreatureBySdl(benchmark::State& state) {
  Creature c;
  if (!c.sized) return state.SkipWithError("no creature picture");
  SDL_Texture* t = c.Straight();
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  // This blend mode multiplies the colour by alpha itself, which is why the picture is not
  // premultiplied here.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  double angle = 0;
  // Half of 131 is 65.5, so the centre is at 200.3, 200.6, the same point TurnedPictures is given
  // above; the null centre below makes SDL turn about it.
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
