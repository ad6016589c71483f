// A picture blended row part by row part straight into a surface gives exactly what SDL's blit of
// the whole picture gives, every byte of every pixel, under any clip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/render/SpanPicture.h"

namespace pelluvia {
namespace {

// Clear in its corners and between two arms, opaque, translucent and faint in between, as a
// turned creature is; each row's part covers what is not clear in it.
SpanPicture Creature(int width, int height, std::mt19937& random) {
  SpanPicture p;
  p.width = width, p.height = height;
  p.pixels.assign(static_cast<size_t>(width) * height, 0);
  p.rows.resize(static_cast<size_t>(height));
  std::uniform_int_distribution<Uint32> any(0, 0xFFFFFFFFu), level(0, 255);
  for (int y = 0; y < height; ++y) {
    const int inset = std::abs(height / 2 - y) * width / height;  // the corners
    SpanPicture::Row& row = p.rows[static_cast<size_t>(y)];
    row = {inset, width - inset};
    for (int x = row.from; x < row.to; ++x) {
      if (y > height * 2 / 3 && x > width / 3 && x < width / 2) continue;  // between the arms
      const Uint32 pick = level(random);
      const Uint32 a = pick < 60 ? 0 : pick < 120 ? 255 : pick < 130 ? 1 : pick < 140 ? 254 : level(random);
      p.pixels[static_cast<size_t>(y) * width + x] = a << 24 | (any(random) & 0xFFFFFF);
    }
  }
  return p;
}

SDL_Surface* Noise(int width, int height, Uint32 format, std::mt19937& random) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  std::uniform_int_distribution<Uint32> any(0, 0xFFFFFFFFu);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = any(random);
  return s;
}

TEST(SpanPicture, BlendsAsSdlBlitsThePictureWhole) {
  std::mt19937 random(7);
  struct Case {
    const char* what;
    int width, height, x, y;
    SDL_Rect clip;
  };
  const Case cases[] = {
      {"inside, no clip", 61, 47, 20, 15, {0, 0, 160, 120}},
      {"one pixel", 1, 1, 3, 4, {0, 0, 160, 120}},
      {"cut by the output's edges", 90, 70, -13, 80, {0, 0, 160, 120}},
      {"under a clip through it", 61, 47, 20, 15, {37, 22, 17, 30}},
      {"a clip beside it", 61, 47, 20, 15, {100, 0, 30, 30}},
      {"odd widths and starts", 5, 9, 151, 113, {0, 0, 160, 120}},
  };
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << SDL_GetPixelFormatName(format));
      const SpanPicture picture = Creature(c.width, c.height, random);
      SDL_Surface* ours = Noise(160, 120, format, random);
      SDL_Surface* sdls = SDL_ConvertSurfaceFormat(ours, format, 0);
      BlendSpans(ours, picture, c.x, c.y, c.clip);

      SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(picture.pixels.data()), c.width,
                                                              c.height, 32, c.width * 4, SDL_PIXELFORMAT_ARGB8888);
      SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_BLEND);
      SDL_SetClipRect(sdls, &c.clip);
      SDL_Rect at{c.x, c.y, c.width, c.height};
      ASSERT_EQ(SDL_BlitSurface(whole, nullptr, sdls, &at), 0) << SDL_GetError();
      int wrong = 0;
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
          wrong += static_cast<Uint32*>(ours->pixels)[y * ours->pitch / 4 + x] !=
                   static_cast<Uint32*>(sdls->pixels)[y * sdls->pitch / 4 + x];
      EXPECT_EQ(wrong, 0);
      SDL_FreeSurface(whole);
      SDL_FreeSurface(sdls);
      SDL_FreeSurface(ours);
    }
  }
}

}  // namespace
}  // namespace pelluvia
