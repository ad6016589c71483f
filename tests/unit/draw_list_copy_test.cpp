// Copies drawn by rows straight into the software renderer's surface give exactly what SDL's own
// copies give: opaque pictures in the surface's format and pictures with soft alpha, cut by clips
// and by the output's edges, every byte of every pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/render/DrawList.h"

namespace pelluvia {
namespace {

// Fills a streaming texture from the given generator. The same seed and the same order of calls
// give the same pixels, and the caller destroys the texture.
SDL_Texture* Picture(SDL_Renderer* renderer, Uint32 format, int w, int h, bool soft, std::mt19937& random) {
  SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
  void* pixels = nullptr;
  int pitch = 0;
  if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return t;
  std::uniform_int_distribution<Uint32> any(0, 0xFFFFFFFFu), level(0, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Uint32 pick = level(random);
      // Soft pictures favour the alpha values where blending has special cases: of 256 picks, 60
      // give 0, 60 give 255 and 10 give 1, and the rest draw a new random level.
      const Uint32 a = !soft ? 255 : pick < 60 ? 0 : pick < 120 ? 255 : pick < 130 ? 1 : level(random);
      // The pitch is in bytes, so it is divided by 4 to index 32-bit pixels.
      static_cast<Uint32*>(pixels)[y * pitch / 4 + x] = a << 24 | (any(random) & 0xFFFFFF);
    }
  SDL_UnlockTexture(t);
  return t;
}

TEST(DrawListCopies, ByRowsAsSdlCopiesThem) {
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    std::mt19937 random(11);
    SDL_Surface* drawn[2] = {};
    // Pass 0 gives Render no surface, so SDL does the copying; pass 1 hands it the surface to
    // write rows into.
    for (int own = 0; own < 2; ++own) {
      SDL_Surface* out = drawn[own] = SDL_CreateRGBSurfaceWithFormat(0, 160, 120, 32, format);
      ASSERT_NE(out, nullptr);
      SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(out);
      ASSERT_NE(renderer, nullptr);
      // Seeding again gives both passes identical pictures; otherwise the comparison would fail on
      // the input alone.
      random.seed(11);
      SDL_Texture* tank = Picture(renderer, format, 170, 130, false, random);
      SDL_Texture* soft = Picture(renderer, SDL_PIXELFORMAT_ARGB8888, 37, 29, true, random);
      SDL_SetTextureBlendMode(soft, SDL_BLENDMODE_BLEND);
      DrawList list;
      list.Begin(160, 120);
      list.CopyPart(tank, {5, 7, 160, 120}, {0, 0, 160, 120}, {255, 255, 255, 255}, SDL_BLENDMODE_NONE);
      list.Copy(soft, {20, 15, 37, 29}, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
      // Reaches x 178 and y 129 on a 160 by 120 surface, so 18 columns and 9 rows are cut off.
      list.Copy(soft, {141, 100, 37, 29}, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);  // cut by the edges
      // Covers x 60 to 83 and y 40 to 71, which lies inside the next opaque copy and cuts it on
      // all four sides.
      const SDL_Rect clip{60, 40, 23, 31};
      list.SetClip(&clip);
      list.CopyPart(tank, {0, 0, 50, 50}, {50, 30, 50, 50}, {255, 255, 255, 255}, SDL_BLENDMODE_NONE);
      list.Copy(soft, {55, 35, 37, 29}, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
      list.SetClip(nullptr);
      // The second area draws the same list again over a small part, whose edges run through the
      // first soft picture.
      for (const SDL_Rect& area : {SDL_Rect{0, 0, 160, 120}, SDL_Rect{10, 10, 31, 17}})
        list.Render(renderer, area, own ? out : nullptr);
      // SDL may queue drawing commands, and they have to reach the surface before its pixels are
      // compared.
      SDL_RenderFlush(renderer);
      SDL_DestroyTexture(tank);
      SDL_DestroyTexture(soft);
      SDL_DestroyRenderer(renderer);
    }
    // Rows are compared one at a time because the pitch may include padding, which is not part of
    // the picture.
    for (int y = 0; y < 120; ++y)
      ASSERT_EQ(std::memcmp(static_cast<Uint8*>(drawn[0]->pixels) + y * drawn[0]->pitch,
                            static_cast<Uint8*>(drawn[1]->pixels) + y * drawn[1]->pitch, 160 * 4),
                0)
          << SDL_GetPixelFormatName(format) << ", row " << y;
    SDL_FreeSurface(drawn[0]);
    SDL_FreeSurface(drawn[1]);
  }
}

}  // namespace
}  // namespace pelluvia
