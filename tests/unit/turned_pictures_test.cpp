// Pictures turned by our own pass land where SDL's turning copy puts them, at every angle and
// flip, centred where asked, with clean smoothed edges, and are made again only when the angle or place changes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/TurnedPictures.h"

namespace pelluvia {
namespace {

constexpr int kW = 240, kH = 200;

// A 48 x 30 picture: translucent blue, with an opaque red block in its top-left corner. Outside
// the picture the pixels are transparent black, as in the art's margins.
SDL_Surface* Marked() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 30, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          x < 2 || y < 2 || x >= s->w - 2 || y >= s->h - 2 ? 0 : x < 14 && y < 10 ? 0xFFFF0000u : 0xC02040FFu;
  return s;
}

struct Centroids {
  double redX = 0, redY = 0, allX = 0, allY = 0;
};

// Where the red block and the whole picture landed on a black target.
Centroids Measure(SDL_Surface& target) {
  double rn = 0, an = 0;
  Centroids c;
  for (int y = 0; y < target.h; ++y)
    for (int x = 0; x < target.w; ++x) {
      const Uint32 p = static_cast<Uint32*>(target.pixels)[y * target.pitch / 4 + x];
      const int r = (p >> 16) & 0xFF, b = p & 0xFF;
      if (r > 128 && b < 100) c.redX += x, c.redY += y, ++rn;
      if (r + b > 60) c.allX += x, c.allY += y, ++an;
    }
  c.redX /= rn, c.redY /= rn, c.allX /= an, c.allY /= an;
  return c;
}

TEST(TurnedPictures, LandWhereSdlTurnsThemWithCleanEdges) {
  SDL_Surface* source = Marked();
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(r) << SDL_GetError();
  SDL_Texture* texture = SDL_CreateTextureFromSurface(r, source);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  Premultiply(*source);  // as the picture cache keeps it for turning
  const SDL_Rect part = OpaquePart(*source);
  EXPECT_EQ(part.x, 2);  // the transparent margin is left out
  EXPECT_EQ(part.w, 44);
  {
    TurnedPictures turned(r);
    const SDL_RendererFlip flips[] = {SDL_FLIP_NONE, SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL};
    for (double angle : {0.0, 17.5, 90.0, 135.0, 212.0, -40.0})
      for (SDL_RendererFlip flip : flips) {
        SCOPED_TRACE(::testing::Message() << "angle " << angle << " flip " << flip);
        const float cx = 117.3f, cy = 96.6f;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const SDL_FRect dst{cx - 24, cy - 15, 48, 30};
        SDL_RenderCopyExF(r, texture, nullptr, &dst, angle, nullptr, flip);
        SDL_RenderFlush(r);
        const Centroids bySdl = Measure(*target);
        SDL_RenderClear(r);
        const auto piece = turned.Get(*source, part, 1, angle, flip, cx, cy);
        ASSERT_TRUE(piece.texture);
        SDL_RenderCopyF(r, piece.texture, nullptr, &piece.dst);
        SDL_RenderFlush(r);
        const Centroids ours = Measure(*target);
        // SDL places a turned copy by whole pixels, up to a pixel and a half off; ours is centred
        // where it was asked to be (pixel (x, y) has its centre at x + 0.5).
        EXPECT_NEAR(ours.redX, bySdl.redX, 1.6);
        EXPECT_NEAR(ours.redY, bySdl.redY, 1.6);
        EXPECT_NEAR(ours.allX, bySdl.allX, 1.6);
        EXPECT_NEAR(ours.allY, bySdl.allY, 1.6);
        EXPECT_NEAR(ours.allX, cx - 0.5, 0.35);
        EXPECT_NEAR(ours.allY, cy - 0.5, 0.35);
        // The smoothed edge keeps the picture's own colour: no dark rim from the transparent margin.
        SDL_Surface* turnedPixels = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(piece.dst.w),
                                                                   static_cast<int>(piece.dst.h), 32,
                                                                   SDL_PIXELFORMAT_ARGB8888);
        TurnPicture(*source, source->w / 2.0, source->h / 2.0, angle, flip, cx - piece.dst.x, cy - piece.dst.y,
                    *turnedPixels);
        int edges = 0;
        for (int i = 0; i < turnedPixels->w * turnedPixels->h; ++i) {
          const Uint32 p = static_cast<Uint32*>(turnedPixels->pixels)[i];
          const int a = static_cast<int>(p >> 24), red = (p >> 16) & 0xFF, blue = p & 0xFF;
          if (a < 0x20 || a >= 0xC0) continue;  // nearly transparent ones carry little colour to judge
          ++edges;
          // Red and blue mixed in any share keep red + blue above 250; black let in would not.
          EXPECT_GT(red + blue, 240) << "a darkened edge pixel " << std::hex << p;
        }
        EXPECT_GT(edges, 0);
        SDL_FreeSurface(turnedPixels);
      }
    // Standing still costs nothing: the same angle and place give the same texture.
    turned.Sweep();
    const auto a = turned.Get(*source, part, 1, 30, SDL_FLIP_NONE, 100, 100);
    turned.Sweep();
    const auto b = turned.Get(*source, part, 1, 30, SDL_FLIP_NONE, 100, 100);
    EXPECT_EQ(a.texture, b.texture);
    turned.Sweep();
    turned.Sweep();
    EXPECT_EQ(turned.size(), 0u) << "what a frame did not use is let go";
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
  SDL_FreeSurface(source);
}

}  // namespace
}  // namespace pelluvia
