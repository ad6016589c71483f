// What two frames' draw lists say changed, and that drawing the new frame there over the old one
// gives the frame drawn whole, scaled pictures (drawn unlike under another clip) included.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/FrameDamage.h"

namespace pelluvia {
namespace {

constexpr int kW = 200, kH = 160;

// A striped translucent picture, so a scaled copy of it shows where its sampling starts.
SDL_Texture* Stripes(SDL_Renderer* r, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  std::vector<Uint32> px(static_cast<size_t>(w) * h);
  // Every third column gets the second colour. The xor with y * 7 reaches 19 * 7 = 133 at the 20
  // rows used here, so it stays in the low byte and varies only the blue.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = (x % 3 ? 0xC0FF2040u : 0x8020FF80u) ^ (y * 7);
  SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

struct Frame {
  std::function<void(DrawList&)> draw;
};

struct Case {
  const char* name;
  Frame before, after;
  bool changed;
  bool whole;
  std::vector<SDL_Rect> mustCover;  // each inside one of the damage's rectangles
};

// Opaque and first in every frame, so nothing an earlier case left on the reused surfaces shows
// through.
void Base(DrawList& l) { l.Fill({0, 0, kW, kH}, {10, 20, 30, 255}); }

TEST(FrameDamage, CoversWhatChangedAndGivesTheFrameDrawnWhole) {
  SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* partial = SDL_CreateSoftwareRenderer(a);
  SDL_Renderer* whole = SDL_CreateSoftwareRenderer(b);
  ASSERT_TRUE(partial && whole) << SDL_GetError();
  SDL_Texture* stripesP = Stripes(partial, 30, 20);
  SDL_Texture* stripesW = Stripes(whole, 30, 20);
  // The same commands on either renderer: each has its own texture.
  bool onWhole = false;
  // Evaluated when a frame is drawn into a list, not when the case table is built, so onWhole must
  // be set before each draw.
  auto stripes = [&] { return onWhole ? stripesW : stripesP; };
  // A soft round light, stretched and moved as a light that follows the creature is.
  auto glow = std::make_shared<LightMap>();
  // The level is 200 at the centre, less twice the squared distance: 10 pixels out it is 200 - 2 *
  // 100 = 0, and max keeps the corners from going below zero.
  glow->width = glow->height = 24;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      glow->level.push_back(static_cast<uint8_t>(std::max(0, 200 - ((x - 12) * (x - 12) + (y - 12) * (y - 12)) * 2)));
  auto light = [glow](float x) {
    return [glow, x](DrawList& l) {
      Base(l);
      // At 40.7 and 52.2 the light's right edge is at 78.2 and 89.7, so the case asks for one
      // rectangle spanning 41 to 90, across both places.
      l.AddLight(glow, 1, {0, 0, 24, 24}, {x, 50.3f, 37.5f, 51}, {255, 200, 80, 200});
    };
  };
  auto dot = [](float x, float y) {
    return [x, y](DrawList& l) {
      Base(l);
      l.Fill({x, y, 12, 12}, {250, 250, 250, 160});
    };
  };
  const Case cases[] = {
      {"nothing changed", {dot(20, 20)}, {dot(20, 20)}, false, false, {}},
      {"a dot moved", {dot(20, 20)}, {dot(40, 30)}, true, false, {{20, 20, 12, 12}, {40, 30, 12, 12}}},
      {"two dots swapped places in the order",
       {[](DrawList& l) {
         // Both frames hold the same two fills and only their order differs. They span 50 to 70
         // and 60 to 80 on each axis, so the blending order shows only from 60 to 70.
         Base(l);
         l.Fill({50, 50, 20, 20}, {255, 0, 0, 128});
         l.Fill({60, 60, 20, 20}, {0, 0, 255, 128});
       }},
       {[](DrawList& l) {
         Base(l);
         l.Fill({60, 60, 20, 20}, {0, 0, 255, 128});
         l.Fill({50, 50, 20, 20}, {255, 0, 0, 128});
       }},
       true, false, {{60, 60, 10, 10}}},  // where they overlap
      {"a dot passed over a scaled picture, which is drawn again whole",
       {[&](DrawList& l) {
         // The dot moves from 100,90 to 110,95, over the picture both times. The picture's
         // sampling can shift under a narrower clip, so one rectangle has to hold all of it, not
         // just the dot's two places.
         Base(l);
         l.Copy(stripes(), {30.5f, 40.25f, 97, 61}, {255, 255, 255, 200}, SDL_BLENDMODE_BLEND);
         l.Fill({100, 90, 8, 8}, {255, 255, 0, 255});
       }},
       {[&](DrawList& l) {
         Base(l);
         l.Copy(stripes(), {30.5f, 40.25f, 97, 61}, {255, 255, 255, 200}, SDL_BLENDMODE_BLEND);
         l.Fill({110, 95, 8, 8}, {255, 255, 0, 255});
       }},
       true, false, {{30, 40, 97, 61}}},
      {"a turned picture turned further",
       {[&](DrawList& l) {
         // The angle alone changes. A turned picture reaches past its unturned box, which is all
         // mustCover asks for; the pixel comparison checks the rest.
         Base(l);
         l.CopyTurned(stripes(), nullptr, {80, 60, 45, 30}, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND, 10, nullptr,
                      SDL_FLIP_NONE);
       }},
       {[&](DrawList& l) {
         Base(l);
         l.CopyTurned(stripes(), nullptr, {80, 60, 45, 30}, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND, 25, nullptr,
                      SDL_FLIP_NONE);
       }},
       true, false, {{80, 60, 45, 30}}},
      {"a light moving across", {light(40.7f)}, {light(52.2f)}, true, false, {{41, 50, 49, 51}}},
      {"a fade over everything",
       {dot(20, 20)},
       {[](DrawList& l) {
         Base(l);
         // Reaches 10 pixels past each side, so the change takes in the full output and whole is
         // expected.
         l.Fill({-10, -10, kW + 20, kH + 20}, {0, 0, 0, 90});
       }},
       true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawList beforeP, afterP, beforeW, afterW;
    for (auto [list, frame, w] : {std::tuple{&beforeP, &c.before, false}, {&afterP, &c.after, false},
                                  {&beforeW, &c.before, true}, {&afterW, &c.after, true}}) {
      onWhole = w;
      list->Begin(kW, kH);
      frame->draw(*list);
      list->Cull();
    }
    // Lights are added straight into the surfaces, as on the window's software renderer.
    beforeP.Render(partial, beforeP.output(), a);
    const FrameDamage d = FrameDamage::Between(&beforeP, afterP);
    // Surface a still holds the old frame here. Only the damaged rectangles are drawn over it, so
    // a change the damage missed stays as old pixels and fails the comparison.
    for (const SDL_Rect& r : d.rects) afterP.Render(partial, r, a);
    afterW.Render(whole, afterW.output(), b);
    // SDL may still hold queued draw commands, and the surfaces' pixels are read directly below,
    // so both queues must run first.
    SDL_RenderFlush(partial);
    SDL_RenderFlush(whole);
    EXPECT_EQ(!d.empty(), c.changed);
    EXPECT_EQ(d.whole, c.whole);
    // One rectangle must hold the part by itself; two that cover it between them do not count.
    for (const SDL_Rect& part : c.mustCover) {
      bool covered = false;
      for (const SDL_Rect& r : d.rects) covered = covered || Contains(r, part);
      EXPECT_TRUE(covered) << "the damage does not hold " << part.x << "," << part.y << " " << part.w << "x" << part.h
                           << " whole";
    }
    for (size_t i = 0; i < d.rects.size(); ++i)
      for (size_t j = i + 1; j < d.rects.size(); ++j) EXPECT_FALSE(SDL_HasIntersection(&d.rects[i], &d.rects[j]));
    // Compared row by row because the pitch may be larger than the kW * 4 = 800 bytes of pixels.
    for (int y = 0; y < kH; ++y)
      ASSERT_EQ(std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                            kW * 4),
                0)
          << "row " << y << " differs from the frame drawn whole";
  }
  EXPECT_TRUE(FrameDamage::Between(nullptr, DrawList{}).whole) << "no frame before: all of it";
  // Each renderer goes before the surface it draws on, and takes its stripes texture with it.
  SDL_DestroyRenderer(partial);
  SDL_DestroyRenderer(whole);
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
}

}  // namespace
}  // namespace pelluvia
