// The tank in a window twice the canvas's size: drawn straight into the surface, it is the same
// picture as drawn from tiles, pixel for pixel and tinted alike, with tiles kept for half of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/render/Capture.h"

namespace pelluvia {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(PELLUVIA_TEST_DIR) / ".." / "assets";

long long DifferentRows(const SDL_Surface& a, const SDL_Surface& b) {
  long long rows = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const auto pa = static_cast<const Uint32*>(a.pixels)[y * a.pitch / 4 + x] & 0xFFFFFF;
      const auto pb = static_cast<const Uint32*>(b.pixels)[y * b.pitch / 4 + x] & 0xFFFFFF;
      if (pa != pb) {
        ++rows;
        break;
      }
    }
  return rows;
}

TEST(TankEnlarged, TwiceTheCanvasIsDrawnStraightAsTheTilesWouldAndKeepsTilesForHalf) {
  World world{Services{}};
  GameObject& tank = world.CreateObject("background");
  Sprite& sprite = tank.AddComponent<Sprite>();
  sprite.picture = "background";
  sprite.size = {10 * 540.0f / 960, 10};
  OffscreenCanvas straight(1080, 1920, kAssets, {}), tiled(1080, 1920, kAssets, {});
  tiled.renderer().UseTarget(nullptr);  // no surface to write into: the tank is copied from tiles
  for (const Color tint : {Color{1, 1, 1, 1}, Color{0.8f, 0.9f, 0.7f, 1}}) {
    SCOPED_TRACE(::testing::Message() << "tint " << tint.r << " " << tint.g << " " << tint.b);
    sprite.color = tint;
    straight.Draw(world);
    tiled.Draw(world);
    EXPECT_EQ(DifferentRows(straight.Pixels(), tiled.Pixels()), 0);
    EXPECT_GE(tiled.renderer().pictures().sizedBytes(), 1080u * 1920u * 4u) << "the tiles the tank was drawn from";
    EXPECT_LE(straight.renderer().pictures().sizedBytes(), 1080u * 1920u * 4u / 2) << "tiles kept for the tank drawn straight";
    EXPECT_GT(straight.renderer().pictures().sizedBytes(), 1080u * 1920u * 4u / 3) << "the tiles first drawn are kept";
  }
}

}  // namespace
}  // namespace pelluvia
