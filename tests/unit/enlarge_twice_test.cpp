// The tank drawn at twice its size straight into the window: every pixel is the one Resample
// makes for the same picture, size and tint, whatever part is drawn and wherever it lands.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/render/EnlargeTwice.h"
#include "platform/render/Resample.h"

namespace pelluvia {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
Surface Make(int w, int h) { return {SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface}; }
Uint32& At(SDL_Surface& s, int x, int y) { return static_cast<Uint32*>(s.pixels)[y * s.pitch / 4 + x]; }

// Opaque noise with the channels' extremes in it, so any misplaced sample or rounding shows.
Surface Noise(int w, int h, unsigned seed) {
  Surface s = Make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Uint32 p = rand_r(&seed) & 0xFFFFFF;
      if (rand_r(&seed) % 5 == 0) p = rand_r(&seed) % 2 ? 0xFFFFFF : 0;
      At(*s, x, y) = 0xFF000000u | p;
    }
  return s;
}

TEST(EnlargeTwice, EachPartHasThePixelsResampleMakes) {
  struct Case {
    int sw, sh;
    SDL_Rect part;
    SDL_Color tint;
  };
  const Case cases[] = {
      {54, 96, {0, 0, 108, 192}, {255, 255, 255, 255}},   // whole, edges included
      {54, 96, {37, 11, 50, 70}, {255, 255, 255, 255}},   // odd corner: starts between two columns
      {54, 96, {0, 191, 108, 1}, {200, 230, 180, 255}},   // the last row, tinted like dirty water
      {54, 96, {107, 0, 1, 192}, {90, 140, 255, 255}},    // the last column
      {33, 17, {1, 1, 64, 32}, {255, 0, 128, 255}},       // odd sizes
      {1, 1, {0, 0, 2, 2}, {255, 255, 255, 255}},         // one pixel
      {300, 40, {3, 5, 597, 71}, {17, 255, 99, 255}},     // wide rows, odd widths (the vector's tail)
  };
  unsigned seed = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " part " << c.part.x << "," << c.part.y << " "
                                      << c.part.w << "x" << c.part.h);
    Surface source = Noise(c.sw, c.sh, ++seed);
    Surface expected = Make(c.part.w, c.part.h);
    ASSERT_TRUE(Resample(*source, c.sw * 2, c.sh * 2, c.part, c.tint, false, *expected));
    // Drawn into a bigger surface at an offset: nothing outside the part is touched.
    Surface out = Make(c.part.w + 7, c.part.h + 5);
    SDL_FillRect(out.get(), nullptr, 0x12345678);
    ASSERT_TRUE(EnlargeTwice(*source, c.tint, c.part, *out, 3, 2));
    int wrong = 0;
    for (int y = 0; y < out->h; ++y)
      for (int x = 0; x < out->w; ++x) {
        const bool inside = x >= 3 && y >= 2 && x < 3 + c.part.w && y < 2 + c.part.h;
        const Uint32 want = inside ? At(*expected, x - 3, y - 2) : 0x12345678u;
        if (At(*out, x, y) != want && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << At(*out, x, y) << " want " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(EnlargeTwice, RefusesWhatDoesNotFit) {
  Surface source = Noise(10, 10, 1), out = Make(20, 20);
  EXPECT_FALSE(EnlargeTwice(*source, {255, 255, 255, 255}, {0, 0, 21, 20}, *out, 0, 0));  // past the picture
  EXPECT_FALSE(EnlargeTwice(*source, {255, 255, 255, 255}, {0, 0, 20, 20}, *out, 1, 0));  // past the surface
  EXPECT_FALSE(EnlargeTwice(*source, {255, 255, 255, 255}, {-1, 0, 4, 4}, *out, 0, 0));
  EXPECT_FALSE(EnlargeTwice(*source, {255, 255, 255, 255}, {0, 0, 0, 4}, *out, 0, 0));
}

}  // namespace
}  // namespace pelluvia
