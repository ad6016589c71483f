// Where the portrait screen, the camera's viewport and the interface land on the output, and the
// topmost element a press lands on.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/render/ScreenLayout.h"
#include "platform/render/UiTree.h"

namespace pelluvia {
namespace {

TEST(ScreenLayout, LetterboxesThePortraitScreenInAnyOutput) {
  struct Case {
    int w, h;
    PixelRect screen;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},        // exact
      {1080, 1920, {0, 0, 1080, 1920}},    // HiDPI: twice the pixels
      {1280, 720, {437, 0, 405, 720}},     // landscape: bars left and right
      {540, 1200, {0, 120, 540, 960}},     // tall: bars above and below
  };
  for (const Case& c : cases) {
    ScreenLayout l = ScreenLayout::Compute(c.w, c.h, nullptr);
    EXPECT_EQ(l.screen.x, c.screen.x) << c.w << "x" << c.h;
    EXPECT_EQ(l.screen.y, c.screen.y) << c.w << "x" << c.h;
    EXPECT_EQ(l.screen.w, c.screen.w) << c.w << "x" << c.h;
    EXPECT_EQ(l.screen.h, c.screen.h) << c.w << "x" << c.h;
    // Without a camera the world fills the screen, 5 units from the centre to the top.
    Vec2 top = l.WorldToPixel({0, 5});
    EXPECT_FLOAT_EQ(top.y, c.screen.y);
    Vec2 back = l.PixelToWorld(l.WorldToPixel({1.25f, -3.5f}));
    EXPECT_NEAR(back.x, 1.25f, 1e-4);
    EXPECT_NEAR(back.y, -3.5f, 1e-4);
    Vec2 canvas = l.PixelToCanvas(l.CanvasToPixel({270, 900}));
    EXPECT_NEAR(canvas.x, 270, 1e-3);
    EXPECT_NEAR(canvas.y, 900, 1e-3);
  }
}

TEST(ScreenLayout, TheMainCamerasViewportPlacesTheWorld) {
  World world(Services{});
  GameObject& o = world.CreateObject("Main Camera");
  Camera& cam = o.AddComponent<Camera>();
  cam.rect = {0, 0.125f, 1, 0.75f};  // bars above and below
  ScreenLayout l = ScreenLayout::Compute(1080, 1920, Camera::Main(world));
  EXPECT_FLOAT_EQ(l.viewport.y, 240);
  EXPECT_FLOAT_EQ(l.viewport.h, 1440);
  EXPECT_FLOAT_EQ(l.pixelsPerUnit(), 144);
  EXPECT_FLOAT_EQ(cam.aspect(), 540.0f / 960.0f / 0.75f);  // from the 540 x 960 fallback screen
}

GameObject& Element(World& w, const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
  GameObject& o = w.CreateObject(name);
  o.transform.SetParent(parent);
  o.transform.localPosition = {centre.x, centre.y, 0};
  o.AddComponent<UiRect>().size = size;
  return o;
}

TEST(UiTree, APressLandsOnTheTopmostElementThatTakesPointers) {
  World world(Services{});
  GameObject& canvas = Element(world, "Canvas", nullptr, {270, 480}, {540, 960});
  GameObject& button = Element(world, "food", &canvas, {0, 300}, {100, 100});
  button.AddComponent<Button>();
  GameObject& panel = Element(world, "panel", &canvas, {0, 0}, {300, 200});
  panel.GetComponent<UiRect>()->blocksPointer = true;
  GameObject& field = Element(world, "field", &panel, {0, 0}, {200, 50});
  field.AddComponent<InputField>();
  GameObject& faded = Element(world, "faded", &canvas, {0, 300}, {100, 100});
  faded.AddComponent<Button>();
  faded.AddComponent<CanvasGroup>().alpha = 0;  // invisible: takes nothing

  struct Case {
    Vec2 at;
    GameObject* hit;
  } cases[] = {
      {{270, 780}, &button},   // under the invisible button
      {{270, 480}, &field},    // a child drawn over its panel
      {{150, 420}, &panel},    // the panel's own area blocks the tank
      {{30, 30}, nullptr},     // the canvas itself takes nothing
  };
  for (const Case& c : cases) EXPECT_EQ(HitTest(world, c.at).object, c.hit) << c.at.x << "," << c.at.y;
  EXPECT_NE(HitTest(world, {270, 480}).field, nullptr);
  button.transform.localScale = {0.5f, 0.5f, 1};  // a scale tween shrinks where it can be hit
  EXPECT_EQ(HitTest(world, {270 + 40, 780}).object, nullptr);
}

}  // namespace
}  // namespace pelluvia
