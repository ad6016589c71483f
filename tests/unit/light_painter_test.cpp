// Lights and glowing specks drawn by the shared renderer on SDL's software renderer: added to the
// world's colours under the interface, dimming by an ambient light, pictures made once per shape.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Assets.h"
#include "platform/Light.h"
#include "platform/ParticleSystem.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/render/Capture.h"
#include "platform/render/LightShapes.h"
#include "support/CanvasPixel.h"

namespace pelluvia {
namespace {

using testing::PixelAt;

// A grey tank filling the 540 x 960 canvas (no camera: 96 pixels a world unit, origin at the
// centre), with lights added by the test.
struct LitTank {
  OffscreenCanvas canvas{540, 960, FindAssetRoot(), {}};
  World world{Services{}};
  Sprite* water = nullptr;

  LitTank() {
    GameObject& tank = world.CreateObject("tank");
    water = &tank.AddComponent<Sprite>();  // no picture: a rectangle of its colour
    water->color = {0.4f, 0.4f, 0.4f, 1};
    water->layer = SortingLayer::Background;
    water->size = {6, 10};
  }
  Light& Add(const char* name, Vec3 at) {
    GameObject& o = world.CreateObject(name);
    o.transform.localPosition = at;
    return o.AddComponent<Light>();
  }
  Light& Beam(float x, float angle, Color c) {
    Light& l = Add("beam", {x, 21, -5});
    l.facing = SpotFacing::Down;
    l.spotAngle = angle;
    l.range = 34;
    l.color = c;
    return l;
  }
  FrameDamage Draw() { return canvas.renderer().Draw(world); }
  SDL_Color At(int x, int y) { return PixelAt(canvas, x, y); }
  LightPainter& painter() { return canvas.renderer().lights(); }
};

TEST(LightPainter, ABeamFromAboveAddsItsColourUnderItAndLeavesTheSidesAlone) {
  LitTank tank;
  tank.Draw();
  const SDL_Color plain = tank.At(270, 300);
  tank.Beam(0, 10, {1, 0, 0, 0.8f});
  tank.Draw();
  const SDL_Color under = tank.At(270, 300), side = tank.At(10, 300), top = tank.At(270, 5), low = tank.At(270, 900);
  EXPECT_GT(under.r, plain.r + 40) << "red is added where the beam falls";
  EXPECT_EQ(under.g, plain.g) << "a red light adds no green";
  EXPECT_EQ(side.r, plain.r) << "nothing far beside the beam";
  EXPECT_GT(top.r, low.r) << "brighter near the apex, fading towards its end";
  EXPECT_GT(low.r, plain.r) << "still there at the bottom of the tank";
}

// A beam and a pool following the creature's glide: the picture changes once they have moved a
// pixel, not at every hundredth of one (the whole screen-high beam would be redrawn every frame).
TEST(LightPainter, ALightGlidingLessThanAPixelLeavesTheFrameAsItWas) {
  LitTank tank;
  Light& beam = tank.Beam(0, 16, {1, 0.86f, 0.58f, 0.8f});
  Light& pool = tank.Add("pool", {0, 0, -5});
  pool.facing = SpotFacing::IntoTank;
  pool.spotAngle = 20;
  pool.range = 20;
  pool.color = {1, 0.8f, 0.5f, 0.4f};
  tank.Draw();
  tank.Draw();
  const float pixel = 1.0f / 96;
  for (float moved = 0.05f; moved < 0.45f; moved += 0.1f) {
    beam.transform().localPosition.x = moved * pixel;
    pool.transform().localPosition.x = moved * pixel;
    EXPECT_TRUE(tank.Draw().empty()) << moved << " px";
  }
  beam.transform().localPosition.x = 3 * pixel;
  pool.transform().localPosition.x = 3 * pixel;
  const FrameDamage moved = tank.Draw();
  EXPECT_FALSE(moved.empty());
  EXPECT_GT(moved.area(), 540 * 400) << "the beam's height changed";
}

TEST(LightPainter, ThePoolOfALightFacingTheTankIsAsWideAsItsConeAtItsDistance) {
  LitTank tank;
  tank.Draw();
  const SDL_Color plain = tank.At(270, 480);
  Light& pool = tank.Add("pool", {0, 0, -8.5f});
  pool.spotAngle = 2 * std::atan(1.0f / 8.5f) * 180 / 3.14159265f;  // a radius of one world unit: 96 pixels
  pool.color = {0, 0, 1, 0.5f};
  tank.Draw();
  EXPECT_GT(tank.At(270, 480).b, plain.b + 60);
  EXPECT_GT(tank.At(270 + 60, 480).b, plain.b + 10) << "inside the radius";
  EXPECT_EQ(tank.At(270 + 120, 480).b, plain.b) << "past its soft rim";
}

TEST(LightPainter, TheInterfaceStaysAboveTheLightAndBlackOrHiddenLightsAddNothing) {
  LitTank tank;
  GameObject& label = tank.world.CreateObject("card");
  label.transform.localPosition = {270, 300, 0};
  label.AddComponent<UiRect>().size = {100, 40};
  label.AddComponent<Image>().color = {0.2f, 0.6f, 0.2f, 1};
  tank.Draw();
  const SDL_Color card = tank.At(270, 300), water = tank.At(270, 600);
  Light& beam = tank.Beam(0, 20, {1, 1, 1, 1});
  tank.Draw();
  EXPECT_EQ(tank.At(270, 300).r, card.r) << "the card is drawn over the light";
  EXPECT_GT(tank.At(270, 600).r, water.r);
  beam.color = {0, 0, 0, 1};  // a light blended to dark
  tank.Draw();
  EXPECT_EQ(tank.At(270, 600).r, water.r);
  beam.color = {1, 1, 1, 1};
  beam.gameObject().SetActive(false);
  tank.Draw();
  EXPECT_EQ(tank.At(270, 600).r, water.r);
}

TEST(LightPainter, AnAmbientLightDimsThePicturesButNotWhatGlowsByItself) {
  LitTank tank;
  GameObject& spark = tank.world.CreateObject("spark");
  spark.transform.localPosition = {-2, -3, 0};
  Sprite& glow = spark.AddComponent<Sprite>();
  glow.picture = "glow";
  glow.additive = true;
  glow.color = {0, 0.5f, 0, 1};
  glow.layer = SortingLayer::Effect;
  tank.Draw();
  const SDL_Color water = tank.At(400, 200), lit = tank.At(270 - 192, 480 + 288);
  Light& dim = tank.Add("ambient", {0, 0, 0});
  dim.type = LightType::Ambient;
  dim.color = {0.5f, 0.5f, 0.5f, 1};
  tank.Draw();
  EXPECT_NEAR(tank.At(400, 200).r, water.r / 2, 2) << "the water is lit by half";
  EXPECT_NEAR(tank.At(270 - 192, 480 + 288).g - tank.At(400, 200).g, lit.g - water.g, 2)
      << "the glow still adds all it did";
}

TEST(LightPainter, APictureIsMadeOncePerShapeAndASwingingConeStretchesIt) {
  LitTank tank;
  Light& beam = tank.Beam(0, 14.2f, {1, 1, 1, 1});
  for (int i = 0; i < 10; ++i) tank.Draw();
  EXPECT_EQ(tank.painter().made(), 1);
  beam.transform().localPosition.x = 1.5f;  // following the creature sideways
  tank.Draw();
  const Uint8 narrow = tank.At(164, 700).r;  // some 250 pixels beside the beam's axis
  beam.spotAngle = 16.7f;  // wider, but close enough: the same picture, stretched
  tank.Draw();
  EXPECT_EQ(tank.painter().made(), 1);
  EXPECT_GT(tank.At(164, 700).r, narrow + 5) << "the wider cone reaches further out";
  beam.spotAngle = 30;
  tank.Draw();
  EXPECT_EQ(tank.painter().made(), 2) << "a cone well beyond the picture's gets its own";
  for (int i = 0; i < LightPainter::kKeepDraws; ++i) tank.Draw();
  EXPECT_EQ(tank.painter().size(), 1u) << "the picture of the narrow cone is let go once unused";
}

TEST(LightPainter, TheSpecksOfAParticleSystemGlowWhereTheyAre) {
  LitTank tank;
  tank.Draw();
  const SDL_Color plain = tank.At(270, 480);
  GameObject& o = tank.world.CreateObject("burst");
  auto& specks = o.AddComponent<ParticleSystem>();
  specks.burst = 20;
  specks.speedMin = specks.speedMax = 0;  // they stay at the centre
  specks.sizeMin = specks.sizeMax = 0.5f;
  specks.startColor = {1, 1, 0, 1};
  specks.endColor = {1, 1, 0, 0};
  tank.world.Step(1.0 / 60);
  tank.Draw();
  const SDL_Color lit = tank.At(270, 480);
  EXPECT_GT(lit.r, plain.r + 40);
  EXPECT_EQ(lit.b, plain.b) << "a yellow glow adds no blue";
}

// A scaled copy cut to the output keeps its scale, so the light does not shift as it leaves.
TEST(LightShapes, AScaledCopyCutToTheClipKeepsItsScale) {
  struct Case {
    SDL_FRect src, dst;
    SDL_Rect clip;
    bool drawn;
    SDL_Rect src_, dst_;
  };
  const Case cases[] = {
      {{0, 0, 100, 50}, {10, 10, 200, 100}, {0, 0, 540, 960}, true, {0, 0, 100, 50}, {10, 10, 200, 100}},
      {{0, 0, 100, 50}, {-100, 0, 200, 100}, {0, 0, 540, 960}, true, {50, 0, 50, 50}, {0, 0, 100, 100}},
      {{0, 0, 100, 50}, {400, 900, 200, 100}, {0, 0, 540, 960}, true, {0, 0, 70, 30}, {400, 900, 140, 60}},
      {{0, 0, 100, 50}, {600, 0, 200, 100}, {0, 0, 540, 960}, false, {}, {}},
      {{20, 0, 10, 10}, {0, 0, 10, 10}, {5, 0, 100, 100}, true, {25, 0, 5, 10}, {5, 0, 5, 10}},
  };
  for (const Case& c : cases) {
    SDL_Rect s{}, d{};
    ASSERT_EQ(light_shapes::ClipCopy(c.src, c.dst, c.clip, s, d), c.drawn) << c.dst.x << "," << c.dst.y;
    if (!c.drawn) continue;
    EXPECT_EQ(d.x, c.dst_.x);
    EXPECT_EQ(d.y, c.dst_.y);
    EXPECT_EQ(d.w, c.dst_.w);
    EXPECT_EQ(d.h, c.dst_.h);
    EXPECT_EQ(s.x, c.src_.x) << c.dst.x << "," << c.dst.y;
    EXPECT_NEAR(s.w, c.src_.w, 1);
    EXPECT_NEAR(s.h, c.src_.h, 1);
  }
}

}  // namespace
}  // namespace pelluvia

namespace pelluvia {
namespace {

// The software renderer's target takes the lights straight into its pixels; any other renderer
// copies textures made from the same maps. The two agree.
TEST(LightPainter, AddedStraightIntoTheTargetOrCopiedThroughSdlTheLightIsTheSame) {
  LitTank direct, copied;
  copied.canvas.renderer().UseTarget(nullptr);  // as a renderer with no surface of its own
  for (LitTank* t : {&direct, &copied}) {
    t->Beam(-1, 14, {1, 0.6f, 0.2f, 0.8f});
    Light& pool = t->Add("pool", {1, -1, -8.5f});
    pool.spotAngle = 25;
    pool.color = {0.2f, 0.5f, 1, 0.5f};
    t->Draw();
  }
  int worst = 0;
  for (int y = 5; y < 960; y += 37)
    for (int x = 3; x < 540; x += 29) {
      const SDL_Color a = direct.At(x, y), b = copied.At(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 3);
  EXPECT_GT(direct.At(270 - 96, 700).r, 150) << "and there is light to compare";
}

}  // namespace
}  // namespace pelluvia
