// The shared renderer on SDL's software renderer over a surface: no display needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/RawImage.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/render/Capture.h"
#include "support/CanvasPixel.h"

namespace pelluvia {
namespace {

using testing::PixelAt;

TEST(FrameRenderer, TextIsDrawnOnceAndAgainOnlyWhenItChanges) {
  OffscreenCanvas canvas(540, 960, "/nonexistent", {});
  World world(Services{});
  GameObject& o = world.CreateObject("label");
  o.transform.localPosition = {270, 100, 0};
  o.AddComponent<UiRect>().size = {400, 60};
  Text& text = o.AddComponent<Text>();
  const char8_t* day = u8"1日目";  // a u8 literal is not a char*: SDL_ttf takes the bytes
  text.Set(reinterpret_cast<const char*>(day));
  TextCache& cache = canvas.renderer().texts();
  for (int i = 0; i < 5; ++i) canvas.renderer().Draw(world);
  EXPECT_EQ(cache.renders(), 1);
  text.Set("2日目");
  canvas.renderer().Draw(world);
  canvas.renderer().Draw(world);
  EXPECT_EQ(cache.renders(), 2);
  text.color = {1, 0, 0, 1};  // colour is a tint of the same texture
  canvas.renderer().Draw(world);
  EXPECT_EQ(cache.renders(), 2);
  world.Destroy(&o);
  world.Step(1.0 / 60);
  canvas.renderer().Draw(world);
  canvas.renderer().Draw(world);
  EXPECT_EQ(cache.size(), 0u);  // a gone widget's texture is let go
}

TEST(FrameRenderer, ATextFieldShowsTheTextBeingComposedAfterTheTypedText) {
  OffscreenCanvas canvas(540, 960, "/nonexistent", {});
  World world(Services{});
  GameObject& o = world.CreateObject("field");
  o.transform.localPosition = {270, 480, 0};
  o.AddComponent<UiRect>().size = {400, 60};
  InputField& field = o.AddComponent<InputField>();
  field.SetText("ユ");
  field.focused = true;
  canvas.renderer().Draw(world);
  field.composition = "らｇ";  // still in the input method
  canvas.renderer().Draw(world);
  EXPECT_EQ(canvas.renderer().texts().size(), 2u);  // committed and composing parts
  EXPECT_EQ(canvas.renderer().texts().renders(), 2);
  field.composition.clear();
  canvas.renderer().Draw(world);
  canvas.renderer().Draw(world);
  EXPECT_EQ(canvas.renderer().texts().size(), 1u);
}

TEST(FrameRenderer, SpritesAreTintedSortedAndCoveredByTheOverlay) {
  Color overlay{0, 0, 0, 0};
  OffscreenCanvas canvas(540, 960, "/nonexistent", {[&](const World&) { return std::optional<Color>(overlay); }});
  World world(Services{});
  auto sprite = [&](const char* name, Color c, SortingLayer layer, int order, Vec2 size) {
    GameObject& o = world.CreateObject(name);
    Sprite& s = o.AddComponent<Sprite>();  // no picture: drawn as a rectangle of its tint
    s.color = c;
    s.layer = layer;
    s.orderInLayer = order;
    s.size = size;
  };
  sprite("front", {0, 0, 1, 1}, SortingLayer::Creature, 0, {1, 1});
  sprite("tank", {0.25f, 1, 0.25f, 1}, SortingLayer::Background, 0, {6, 10});
  sprite("behind", {1, 0, 0, 1}, SortingLayer::Creature, -1, {1, 1});
  canvas.renderer().Draw(world);
  SDL_Color centre = PixelAt(canvas, 270, 480), edge = PixelAt(canvas, 20, 20);
  EXPECT_EQ(centre.b, 255);  // the higher order in the same layer is on top
  EXPECT_EQ(centre.r, 0);
  EXPECT_EQ(edge.r, 64);     // the background's water tint
  EXPECT_EQ(edge.g, 255);
  overlay = {0, 0, 0, 1};
  canvas.renderer().Draw(world);
  SDL_Color black = PixelAt(canvas, 270, 480);
  EXPECT_EQ(black.r + black.g + black.b, 0);
}

}  // namespace
}  // namespace pelluvia

namespace pelluvia {
namespace {

TEST(FrameRenderer, ADownloadedPictureIsDrawnFittedAndReplacedWhenItChanges) {
  OffscreenCanvas canvas(540, 960, "/nonexistent", {});
  World world(Services{});
  GameObject& o = world.CreateObject("notice_picture");
  o.transform.localPosition = {270, 480, 0};
  o.AddComponent<UiRect>().size = {200, 100};
  RawImage& raw = o.AddComponent<RawImage>();
  auto solid = [](Uint8 r, Uint8 g, Uint8 b) {
    auto p = std::make_shared<Picture>();
    p->width = p->height = 4;  // square: fitted to 100 x 100 in the middle of the box
    for (int i = 0; i < 16; ++i) p->rgba.insert(p->rgba.end(), {r, g, b, 255});
    return p;
  };
  raw.SetTexture(solid(255, 0, 0));
  canvas.renderer().Draw(world);
  SDL_Color mid = PixelAt(canvas, 270, 480);
  SDL_Color side = PixelAt(canvas, 190, 480);  // inside the box, beside the fitted square
  EXPECT_GT(mid.r, 200);
  EXPECT_LT(mid.g, 50);
  EXPECT_LT(side.r, 200);
  raw.SetTexture(solid(0, 0, 255));
  canvas.renderer().Draw(world);
  mid = PixelAt(canvas, 270, 480);
  EXPECT_GT(mid.b, 200);
  EXPECT_LT(mid.r, 50);
}

}  // namespace
}  // namespace pelluvia

namespace pelluvia {
namespace {

TEST(ShapeCache, ARoundedCardIsFilledInsideSmoothAtItsEdgeAndMadeOncePerSize) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 120, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(r) << SDL_GetError();
  DrawList list;
  auto at = [&](int x, int y) {
    list.Render(r, list.output());
    list.Begin(200, 120);
    SDL_RenderFlush(r);
    Uint32 p = static_cast<const Uint32*>(target->pixels)[y * target->pitch / 4 + x];
    return SDL_Color{static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
  };
  list.Begin(200, 120);
  {
    ShapeCache shapes(r, list);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    shapes.Fill({10.2f, 10, 180, 100}, 20, {200, 100, 50, 255});
    EXPECT_EQ(at(100, 60).r, 200);  // inside
    EXPECT_EQ(at(100, 60).g, 100);
    EXPECT_EQ(at(12, 12).r, 0);     // cut off by the corner
    const Uint8 edge = at(15, 16).r;  // on the corner's curve, partly covered
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 200);
    // An outline leaves the middle alone.
    SDL_RenderClear(r);
    shapes.Stroke({10, 10, 180, 100}, 20, 3, {0, 255, 0, 255});
    EXPECT_EQ(at(100, 11).g, 255);
    EXPECT_EQ(at(100, 60).g, 0);
    // Half alpha blends with what is below.
    SDL_RenderClear(r);
    shapes.Fill({10, 10, 180, 100}, 20, {255, 255, 255, 128});
    EXPECT_NEAR(at(100, 60).r, 128, 2);
    EXPECT_EQ(shapes.size(), 3u) << "one picture per size, kind and colour";
    shapes.Sweep();
    shapes.Fill({10, 10, 180, 100}, 20, {1, 2, 3, 255});
    shapes.Sweep();
    EXPECT_EQ(shapes.size(), 1u) << "what was not drawn since is let go";
    // Square corners are a plain fill.
    SDL_RenderClear(r);
    shapes.Fill({0, 0, 200, 120}, 0, {0, 0, 255, 255});
    EXPECT_EQ(at(0, 0).b, 255);
    EXPECT_EQ(shapes.size(), 1u);
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

}  // namespace
}  // namespace pelluvia
