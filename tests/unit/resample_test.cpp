// Scaling pictures: a part made alone has the pixels it has in the whole, shrinking averages
// rather than skips, transparent margins never darken an edge, and the tint multiplies.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/render/Resample.h"

namespace pelluvia {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
Surface Make(int w, int h) { return {SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface}; }
Uint32& At(SDL_Surface& s, int x, int y) { return static_cast<Uint32*>(s.pixels)[y * s.pitch / 4 + x]; }

// Opaque noise, so any misplaced sample shows.
Surface Noise(int w, int h) {
  Surface s = Make(w, h);
  unsigned seed = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) At(*s, x, y) = 0xFF000000u | (rand_r(&seed) & 0xFFFFFF);
  return s;
}

constexpr SDL_Color kWhite{255, 255, 255, 255};

TEST(Resample, APartMadeAloneIsThatPartOfTheWhole) {
  struct Case {
    int sw, sh, w, h;
  };
  const Case cases[] = {{54, 96, 108, 192}, {54, 96, 74, 131}, {54, 96, 40, 72}, {256, 256, 33, 33}, {20, 20, 20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h);
    Surface source = Noise(c.sw, c.sh), whole = Make(c.w, c.h);
    ASSERT_TRUE(Resample(*source, c.w, c.h, {0, 0, c.w, c.h}, kWhite, false, *whole));
    for (SDL_Rect part : {SDL_Rect{0, 0, c.w / 3, c.h / 2}, SDL_Rect{c.w / 3, c.h / 4, c.w - c.w / 3, c.h / 2 + 1},
                          SDL_Rect{c.w - 1, c.h - 1, 1, 1}}) {
      Surface piece = Make(part.w, part.h);
      ASSERT_TRUE(Resample(*source, c.w, c.h, part, kWhite, false, *piece));
      for (int y = 0; y < part.h; ++y)
        for (int x = 0; x < part.w; ++x) ASSERT_EQ(At(*piece, x, y), At(*whole, part.x + x, part.y + y)) << x << "," << y;
    }
  }
  Surface source = Noise(10, 10), same = Make(10, 10);
  ASSERT_TRUE(Resample(*source, 10, 10, {0, 0, 10, 10}, kWhite, false, *same));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(*same, x, y), At(*source, x, y)) << "the same size is a copy";
  EXPECT_FALSE(Resample(*source, 10, 10, {5, 5, 10, 10}, kWhite, false, *same)) << "a part outside the picture";
}

TEST(Resample, ShrinkingAveragesEdgesStayCleanAndTheTintMultiplies) {
  // A one-pixel checkerboard shrunk eight times is grey all over, not a scatter of black and white.
  Surface checks = Make(64, 64), small = Make(8, 8);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) At(*checks, x, y) = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  ASSERT_TRUE(Resample(*checks, 8, 8, {0, 0, 8, 8}, kWhite, false, *small));
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(static_cast<int>(At(*small, i % 8, i / 8) & 0xFF), 128, 2);

  // A red square on a transparent black margin, enlarged: the soft edge stays red.
  Surface square = Make(8, 8), big = Make(32, 32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) At(*square, x, y) = x >= 2 && x < 6 && y >= 2 && y < 6 ? 0xFFFF0000u : 0;
  ASSERT_TRUE(Resample(*square, 32, 32, {0, 0, 32, 32}, kWhite, false, *big));
  int soft = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Uint32 p = At(*big, x, y);
      if ((p >> 24) == 0 || (p >> 24) == 255) continue;
      ++soft;
      EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u) << std::hex << p;
    }
  EXPECT_GT(soft, 0);
  // Premultiplied, the colour comes with the alpha.
  Surface pre = Make(32, 32);
  ASSERT_TRUE(Resample(*square, 32, 32, {0, 0, 32, 32}, kWhite, true, *pre));
  for (int i = 0; i < 32 * 32; ++i) {
    const Uint32 p = static_cast<Uint32*>(pre->pixels)[i];
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), static_cast<int>(p >> 24), 1);
  }
  // The water's tint: green kept, red and blue taken down.
  Surface white = Make(4, 4), tinted = Make(4, 4);
  for (int i = 0; i < 16; ++i) static_cast<Uint32*>(white->pixels)[i] = 0xFFFFFFFFu;
  ASSERT_TRUE(Resample(*white, 4, 4, {0, 0, 4, 4}, {200, 255, 200, 255}, false, *tinted));
  EXPECT_EQ(At(*tinted, 1, 1), 0xFFC8FFC8u);
}

}  // namespace
}  // namespace pelluvia
