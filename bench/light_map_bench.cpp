// Adding the follow light's beam (the first light mode) over a whole 1080 x 1920 surface, as a
// frame drawn whole after the beam moved a pixel draws it: its map as the light painter makes it
// there (half resolution, the cone stretched a little), copied in bands only as wide as it is lit.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/LightMap.h"
#include "platform/render/LightPainter.h"
#include "platform/render/LightShapes.h"

namespace pelluvia {
namespace {

void BM_AddTheFollowBeam1080x1920(benchmark::State& state) {
  constexpr int kW = 1080, kH = 1920, kStart = 1536, kLength = 3360, kStep = -11;
  constexpr float kQ = 0.5f, kStretch = 1.044231f, kApexX = 540, kApexY = -3072;
  const float made = std::pow(1.2f, static_cast<float>(kStep));
  const int rows = 960, halfWidth = static_cast<int>(std::ceil((kStart + rows) * made * light_shapes::kBeamReach)) + 1;
  const LightMap map = LightPainter::MakeMap({LightPainter::Kind::Beam, 2 * halfWidth, rows, kStart, kLength, kStep});
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  std::memset(target->pixels, 0x30, static_cast<size_t>(target->pitch) * kH);
  const SDL_Rect clip{0, 0, kW, kH};
  const SDL_Color tint{255, 219, 148, 204};
  for (auto _ : state) {
    for (int band = 0; band < rows; band += 16) {
      const int end = std::min(rows, band + 16);
      const float reach = static_cast<float>(kStart + end) * made * light_shapes::kBeamReach + 1;
      const float from = std::max(0.0f, halfWidth - reach), to = std::min(2.0f * halfWidth, halfWidth + reach);
      const SDL_FRect src{from, static_cast<float>(band), to - from, static_cast<float>(end - band)};
      const SDL_FRect dst{kApexX + (from - halfWidth) * kStretch / kQ, kApexY + static_cast<float>(kStart + band) / kQ,
                          (to - from) * kStretch / kQ, static_cast<float>(end - band) / kQ};
      AddLightMap(target, map, src, dst, tint, clip);
    }
    benchmark::DoNotOptimize(target->pixels);
  }
  SDL_FreeSurface(target);
}
BENCHMARK(BM_AddTheFollowBeam1080x1920)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelluvia
