// Fitting the picture to the screen: letterboxed viewports, the safe area and the English texts.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/AspectCamera.h"
#include "ui/BgCamera.h"
#include "ui/SafeAreaFitter.h"
#include "ui/ScreenFit.h"
#include "ui/TextLocalizer.h"
#include "ui/WorldFollower.h"

namespace pelluvia {
namespace {

// Comparing field by field within a small tolerance absorbs float rounding and shows which side of
// the rectangle is off.
void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-6);
  EXPECT_NEAR(got.y, want.y, 1e-6);
  EXPECT_NEAR(got.width, want.width, 1e-6);
  EXPECT_NEAR(got.height, want.height, 1e-6);
}

// Viewports are fractions of the screen. For 3:4 on 1080x1920 the screen's ratio is 0.5625 against
// a target of 0.75, so the height becomes 0.5625 / 0.75 = 0.75 and the remaining 0.25 is split
// into two bars of 0.125. On a wider screen the width shrinks in the same way.
TEST(FitViewport, BarsWhereTheScreenDiffersFromTheTarget) {
  struct Case {
    Vec2 aspect;
    int w, h;
    Rect viewport;
  } cases[] = {
      {{3, 4}, 1080, 1920, {0, 0.125f, 1, 0.75f}},        // taller screen: bars above and below
      {{3, 4}, 1536, 2048, {0, 0, 1, 1}},                 // exactly the target: full
      {{3, 4}, 2048, 1536, {0.21875f, 0, 0.5625f, 1}},    // wider screen: bars left and right
      {{9, 16}, 1080, 1920, {0, 0, 1, 1}},
      {{9, 16}, 1920, 1080, {0.341796875f, 0, 0.31640625f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ExpectRect(FitViewport(c.aspect, c.w, c.h), c.viewport);
  }
}

// The safe area is in pixels with y growing upwards, while anchors are fractions of the screen. A
// left cut-out of 54 pixels gives 54 / 1080 = 0.05, so an edge at 0 moves there, while edges
// already inside keep their place.
TEST(ClampToSafeArea, PushesAnchorsInsideWithoutStretching) {
  const int W = 1080, H = 1920;
  const Rect whole{0, 0, W, H};
  const Rect topNotch{0, 0, W, H * 0.95f};  // the top 5 % is covered
  struct Case {
    const char* what;
    Rect safe;
    Anchors in, out;
  } cases[] = {
      {"whole screen leaves anchors alone", whole, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
      {"notch moves the top down", topNotch, {{0, 0}, {1, 1}}, {{0, 0}, {1, 0.95f}}},
      {"notch leaves the middle alone", topNotch, {{0.5f, 0.5f}, {0.5f, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}}},
      {"side cut-out moves the left edge", {54, 0, W - 54, H}, {{0, 0.2f}, {0.5f, 0.4f}}, {{0.05f, 0.2f}, {0.5f, 0.4f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Anchors got = ClampToSafeArea(c.in, c.safe, W, H);
    EXPECT_NEAR(got.min.x, c.out.min.x, 1e-6);
    EXPECT_NEAR(got.min.y, c.out.min.y, 1e-6);
    EXPECT_NEAR(got.max.x, c.out.max.x, 1e-6);
    EXPECT_NEAR(got.max.y, c.out.max.y, 1e-6);
  }
}

// A world with a screen of the given size and a system of the given language.
class FitWorld : public ::testing::Test {
 protected:
  // Must run before anything else in a test. Calling it again replaces the system, the world and
  // the screen pointer, so references taken from the earlier world must not be used afterwards.
  void Make(int w, int h, Rect safe, SystemLanguage lang = SystemLanguage::Japanese) {
    system = std::make_unique<HeadlessSystem>(nullptr, lang, false);
    Services s;
    // The world is handed a plain pointer and does not own the system, which therefore has to
    // exist first and stay alive.
    s.system = system.get();
    world = std::make_unique<World>(s);
    GameObject& o = world->CreateObject("Screen");
    screen = &o.AddComponent<Screen>();
    screen->width = w;
    screen->height = h;
    screen->safeArea = safe;
  }
  void Frame() { world->Step(1.0 / 60); }
  // Destroyed objects can still be in the world's list, so they are left out of the count.
  int Count(const std::string& name) {
    int n = 0;
    for (auto& o : world->objects()) n += !o->destroyed() && o->name == name;
    return n;
  }

  // Members are destroyed in reverse order, so the world goes before the system it points to. Keep
  // this declaration above the world's.
  std::unique_ptr<HeadlessSystem> system;
  std::unique_ptr<World> world;
  Screen* screen = nullptr;
};

TEST_F(FitWorld, AspectCameraLetterboxesAndSharesOneBackgroundCamera) {
  Make(1080, 1920, {0, 0, 1080, 1920});
  GameObject& a = world->CreateObject("a");
  Camera& cam = a.AddComponent<Camera>();
  a.AddComponent<AspectCamera>();
  GameObject& b = world->CreateObject("b");
  Camera& other = b.AddComponent<Camera>();
  // Red differs from the first camera's colour, so the later check can tell which of the two made
  // the shared background camera.
  b.AddComponent<AspectCamera>().backgroundColor = {255, 0, 0, 255};
  Frame();

  // No target ratio was set, so this is the default, and it gives the same bars as the 3:4 row for
  // 1080x1920 above.
  ExpectRect(cam.rect, {0, 0.125f, 1, 0.75f});
  ExpectRect(other.rect, {0, 0.125f, 1, 0.75f});
  // A fatal check, because the next line dereferences what Find returns.
  ASSERT_EQ(Count(AspectCamera::BACKGROUND_CAMERA_NAME), 1);
  Camera* bg = world->Find(AspectCamera::BACKGROUND_CAMERA_NAME)->GetComponent<Camera>();
  EXPECT_EQ(bg->depth, -99);
  EXPECT_EQ(bg->cullingMask, 0);
  EXPECT_TRUE(bg->clearSolidColor);
  EXPECT_EQ(bg->backgroundColor, (Color{0, 0, 0, 1})) << "the first AspectCamera made it, with its colour";
  EXPECT_EQ(Camera::Main(*world), &cam) << "the bars' camera never draws the world";

  // A window resized to the target's ratio gets the full viewport on the next frame.
  screen->width = 1536;
  // Width and height both change before the step, so the fit sees only the final size: 1536 / 2048
  // = 0.75, the target itself.
  screen->height = 2048;
  Frame();
  ExpectRect(cam.rect, {0, 0, 1, 1});
}

// The whole object goes within the first frame, not just the component, so nothing else should be
// kept on it.
TEST_F(FitWorld, BgCameraRemovesItsOwnObject) {
  Make(540, 960, {0, 0, 540, 960});
  GameObject& o = world->CreateObject("bg");
  o.AddComponent<Camera>();
  o.AddComponent<BgCamera>();
  Frame();
  EXPECT_EQ(Count("bg"), 0);
}

// The safe area is in screen pixels and the canvas is 540 x 960 units. Since the clamp works on
// fractions, the same 5 % comes off at either scale.
TEST_F(FitWorld, SafeAreaFitterPushesARectBelowATopNotch) {
  Make(1080, 1920, {0, 0, 1080, 1920 * 0.95f});
  GameObject& canvas = world->CreateObject("Canvas");
  canvas.AddComponent<UiRect>().size = {540, 960};
  GameObject& full = world->CreateObject("full");
  full.transform.SetParent(&canvas);
  full.AddComponent<UiRect>().size = {540, 960};
  // Added last on purpose: the fitter does its work without a frame being stepped, so the parent,
  // size and position have to be in place by now.
  full.AddComponent<SafeAreaFitter>();
  GameObject& middle = world->CreateObject("middle");
  middle.transform.SetParent(&canvas);
  middle.transform.localPosition = {0, 100, 0};
  middle.AddComponent<UiRect>().size = {200, 80};
  middle.AddComponent<SafeAreaFitter>();

  EXPECT_NEAR(full.GetComponent<UiRect>()->size.y, 912, 1e-3);  // 960 less the top 5 %
  // Canvas y grows downwards, unlike the safe area's. The top edge loses 960 - 912 = 48 units
  // while the bottom stays, so the centre shifts by 48 / 2 = +24.
  EXPECT_NEAR(full.transform.localPosition.y, 24, 1e-3);        // its centre moves down by half of it
  EXPECT_NEAR(full.GetComponent<UiRect>()->size.x, 540, 1e-3);
  // Centred 100 units below the canvas centre and 80 high, this one is well clear of the notch and
  // must be left exactly as it was.
  EXPECT_NEAR(middle.transform.localPosition.y, 100, 1e-3);
  EXPECT_NEAR(middle.GetComponent<UiRect>()->size.y, 80, 1e-3);
}

TEST_F(FitWorld, TextLocalizerSwapsOnlyOffJapaneseSystems) {
  struct Case {
    SystemLanguage lang;
    int englishFontSize;
    std::string text;
    int fontSize;
  } cases[] = {
      {SystemLanguage::Japanese, 20, "閉じる", 28},  // nothing changes, not even the size
      {SystemLanguage::English, 0, "Close", 28},    // 0 keeps the scene's size
      {SystemLanguage::English, 20, "Close", 20},
  };
  for (const Case& c : cases) {
    // The language is fixed when the system is created, so each row needs a world of its own.
    Make(540, 960, {0, 0, 540, 960}, c.lang);
    GameObject& o = world->CreateObject("label");
    Text& t = o.AddComponent<Text>();
    t.fontSize = 28;
    // The Japanese text is the one the scene carries; the localizer only holds the English
    // replacement, and the result is read after one frame.
    t.Set("閉じる");
    o.AddComponent<TextLocalizer>("Close", c.englishFontSize);
    Frame();
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.fontSize, c.fontSize);
  }
}

// World y grows upwards from the centre and canvas y downwards from the top left corner. With the
// full viewport 10 world units span 960 canvas units, or 96 each, so (2.8125, -5) lands on 270 +
// 270 = 540 and 480 + 480 = 960. With bars the world has 720 units of height, 72 each, and y = 5
// lands on 480 - 360 = 120.
TEST_F(FitWorld, WorldPointsLandOnTheCanvasThroughTheMainCamera) {
  Make(540, 960, {0, 0, 540, 960});
  GameObject& eye = world->CreateObject("eye");
  Camera& cam = eye.AddComponent<Camera>();
  struct Case {
    Rect viewport;
    Vec2 world, canvas;
  } cases[] = {
      {{0, 0, 1, 1}, {0, 0}, {270, 480}},
      {{0, 0, 1, 1}, {0, 5}, {270, 0}},
      {{0, 0, 1, 1}, {2.8125f, -5}, {540, 960}},
      {{0, 0.125f, 1, 0.75f}, {0, 5}, {270, 120}},  // bars above and below shrink the world
  };
  for (const Case& c : cases) {
    cam.rect = c.viewport;
    Vec2 got = WorldFollower::WorldToCanvas(cam, c.world);
    EXPECT_NEAR(got.x, c.canvas.x, 1e-3);
    EXPECT_NEAR(got.y, c.canvas.y, 1e-3);
  }

  // A label under the canvas keeps itself over its target, a margin above the target's top.
  cam.rect = {0, 0, 1, 1};
  // This relies on the full viewport having been restored. With the last row's bars still set, a
  // unit would be 72 canvas units and the label would sit at x = 72 instead of 96.
  GameObject& creature = world->CreateObject("creature");
  creature.transform.localPosition = {1, -1, 0};
  GameObject& canvas = world->CreateObject("Canvas");
  // The canvas sits at its own centre, so the label's local position is its canvas point less
  // (270, 480).
  canvas.transform.localPosition = {270, 480, 0};
  canvas.AddComponent<UiRect>().size = {540, 960};
  GameObject& label = world->CreateObject("label");
  label.transform.SetParent(&canvas);
  label.AddComponent<UiRect>();
  auto& follow = label.AddComponent<WorldFollower>();
  // The target is looked up by name, so this string must match the name the creature was created
  // with.
  follow.targetName = "creature";
  follow.margin = 0.5f;
  Frame();
  EXPECT_NEAR(label.transform.localPosition.x, 96, 1e-3);   // 1 unit right of the centre
  // The creature is given no size, yet half a unit is counted as its half height. The point at
  // world y = 0 is canvas y 480, which is 0 once the parent's 480 is taken off.
  EXPECT_NEAR(label.transform.localPosition.y, 0, 1e-3);    // -1 + 0.5 (half its height) + 0.5
}

}  // namespace
}  // namespace pelluvia
