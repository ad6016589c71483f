// The light modes and the spot light behaviours in a bare world with a real preference store:
// the cone rules, the colour timing and the new-colour rule, the tap band, the zone, and the
// mode cycle with its label, pages and store.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "lights/LightChanger.h"
#include "lights/LightColors.h"
#include "lights/SpotLight.h"
#include "lights/SpotLight2.h"
#include "lights/SpotLightTap.h"
#include "lights/SpotLightZone.h"
#include "platform/SqlitePreferences.h"
#include "platform/World.h"
#include "platform/headless/HeadlessServices.h"
#include "services/GoogleAnalytics.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

// Runs the light components in a World over headless services and a preference store in a scratch
// directory, and checks the colours, flags, labels and saved values they leave. The cone and
// palette rules are called directly, while the rest add a component, set its fields, advance time
// with Frames and read the light or label back. LightWorld owns the services and gives the world
// raw pointers to them, so the world has to be destroyed before they are. ZoneWorld adds a
// creature whose position is moved between frames to enter and leave a zone.
constexpr double kFrame = 1.0 / 60;

// Keeps the page views the game reports.
struct RecordedPages : IAnalyticsClient {
  void Configure(const std::string&, const std::string&, const std::string&) override {}
  void StartSession() override {}
  void SendAppView(const std::string& page) override { pages.push_back(page); }
  void EndSession() override {}
  std::vector<std::string> pages;
};

class LightWorld : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  // Can be called again within a test to change the language. Objects and components made before
  // that call belong to the old world and must not be used after it, but the store file is the
  // same one.
  void Open(SystemLanguage language = SystemLanguage::English) {
    // The old world goes first because it was given raw pointers to the prefs and system replaced
    // below.
    world.reset();
    prefs = std::make_unique<SqlitePreferences>(dir / "prefs.sqlite");
    system = std::make_unique<HeadlessSystem>(nullptr, language, false);
    Services s;
    s.prefs = prefs.get();
    s.system = system.get();
    s.analytics = &analytics;
    world = std::make_unique<World>(s, 7);
    world->CreateObject("GoogleAnalytics").AddComponent<GoogleAnalytics>();
  }
  Light& LightObject(const char* name) { return world->CreateObject(name).AddComponent<Light>(); }
  // A light changer over plain objects named `names`, labelling `label`.
  LightChanger& Changer(std::vector<std::string> names) {
    auto& changer = world->CreateObject("LightChanger").AddComponent<LightChanger>();
    modes.clear();
    for (auto& n : names) modes.push_back(&world->CreateObject(n));
    changer.lightObjectList = modes;
    label = &world->CreateObject("label").AddComponent<Text>();
    changer.lightButtonText = label;
    return changer;
  }
  // One digit for each mode in list order, so "010" means that only the second object is active.
  std::string Shown() const {
    std::string s;
    for (GameObject* m : modes) s += m->activeSelf() ? "1" : "0";
    return s;
  }
  std::vector<GameObject*> modes;
  Text* label = nullptr;
  // At the default step 60 frames make one second, which is how the waits in the tests are
  // counted.
  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) world->Step(dt);
  }

  // Members are destroyed in reverse order: the world, then the services it points to, and last
  // the directory holding the open store.
  testing::ScratchDir dir;
  RecordedPages analytics;
  std::unique_ptr<SqlitePreferences> prefs;
  std::unique_ptr<HeadlessSystem> system;
  std::unique_ptr<World> world;
};

TEST(SpotLightRules, TheNarrowBeamWidensWithTheCreaturesScaleFrom10To60Degrees) {
  // The argument is the scale over 5.3, and the angle is 10 + 50 times that ratio, held to 10..60.
  // A scale of 2.65 gives 0.5 and so 35 degrees; 8 gives about 1.5 and stops at 60; -1 stops at
  // 10.
  const struct {
    float scale, angle;
  } cases[] = {{2.65f, 35}, {8, 60}, {5.3f, 60}, {0, 10}, {-1, 10}, {0.2f, 10 + 50 * 0.2f / 5.3f}};
  for (auto c : cases) EXPECT_NEAR(SpotLight::ConeAngleFor(c.scale / 5.3f), c.angle, 1e-4) << c.scale;
}

TEST(SpotLightRules, TheSwingingConeAtGameTimes) {
  SpotLight2 light;
  // The angle goes evenly from 12 to 20 in ten seconds and back in the next ten, then repeats. At
  // 2.5 s it is a quarter of the way, 12 + 8 / 4 = 14, and 25 s falls where 5 s does, at 16.
  const struct {
    double seconds;
    float angle;
  } cases[] = {{0, 12}, {5, 16}, {10, 20}, {15, 16}, {20, 12}, {25, 16}, {2.5, 14}};
  for (auto c : cases) EXPECT_NEAR(light.AngleAt(c.seconds), c.angle, 1e-4) << c.seconds;
}

TEST(SpotLightRules, ANewColourIsNeverTheOldOneAndEveryOtherComesUp) {
  Random random(42);
  const std::vector<Color> palette = LightPalette();
  ASSERT_EQ(palette.size(), 7u);
  for (size_t from = 0; from < palette.size(); ++from) {
    std::set<size_t> seen;
    // With six colours drawn evenly, 500 draws leave practically no chance of missing one, and the
    // fixed seed gives the same draws on each run.
    for (int i = 0; i < 500; ++i) {
      const Color to = PickNewColor(palette, palette[from], random);
      ASSERT_FALSE(SameColor(to, palette[from])) << from;
      for (size_t k = 0; k < palette.size(); ++k)
        if (SameColor(to, palette[k])) seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 6u) << "each of the other six is drawn";
  }
  // Nothing to change to: the light keeps its colour rather than searching for ever.
  EXPECT_TRUE(SameColor(PickNewColor({palette[2]}, palette[2], random), palette[2]));
}

TEST_F(LightWorld, TheSwingingLightChangesColourOnItsSecondFrameAndFifteenSecondsAfterEachChange) {
  Light& light = LightObject("SpotLight2");
  light.color = {1, 1, 1, 1};
  auto& swing = light.gameObject().AddComponent<SpotLight2>();
  Frames(1);
  EXPECT_FALSE(swing.isColorChanging);
  EXPECT_EQ(light.color, (Color{1, 1, 1, 1}));
  Frames(1);
  EXPECT_TRUE(swing.isColorChanging) << "the first change begins on the second frame";
  EXPECT_NE(light.color, (Color{1, 1, 1, 1}));
  // The blend has already moved in frame two, so 120 more frames carry it one step beyond its two
  // seconds.
  Frames(120);  // two seconds of blend, give or take the rounding of the summed frame times
  EXPECT_FALSE(swing.isColorChanging);
  const Color first = light.color;
  bool inPalette = false;
  for (Color c : LightPalette()) inPalette = inPalette || SameColor(c, first);
  EXPECT_TRUE(inPalette) << "a blend ends on the palette's colour";
  Frames(15 * 60);
  EXPECT_EQ(light.color, first) << "a pause of fifteen seconds after a change";
  // A few frames of slack, so the test does not depend on the exact frame in which the pause runs
  // out.
  Frames(3);
  EXPECT_TRUE(swing.isColorChanging);
  // Hidden half way through a change, the light still changes again once shown.
  light.gameObject().SetActive(false);
  Frames(1);
  light.gameObject().SetActive(true);
  Frames(2);
  EXPECT_TRUE(swing.isColorChanging);
}

TEST_F(LightWorld, ABlendIsLinearOverItsTimeAndEndsExactlyOnItsColour) {
  Light& light = LightObject("lamp");
  light.color = {0, 0, 0, 1};
  // The blend is a coroutine and needs a component to start it, so this one does nothing else.
  struct Blender : Component {
    void Start() override { StartCoroutine(BlendLightColor(world(), *GetLight(), {1, 0.5f, 0, 1}, 1.0f)); }
    Light* GetLight() { return gameObject().GetComponent<Light>(); }
  };
  light.gameObject().AddComponent<Blender>();
  // The first step comes at once, in the frame the blend begins, with that frame's duration.
  Frames(1);
  EXPECT_NEAR(light.color.r, 1.0 / 60, 1e-4);
  // Thirty steps out of sixty: red is halfway to 1, and green halfway to 0.5, which is 0.25.
  Frames(29);
  EXPECT_NEAR(light.color.r, 0.5, 1e-4);
  EXPECT_NEAR(light.color.g, 0.25, 1e-4);
  // Seventy steps in all, ten past the end. The comparison below is exact, so an overshoot or a
  // rounding remainder would fail.
  Frames(40, 1.0 / 60);
  EXPECT_EQ(light.color, (Color{1, 0.5f, 0, 1}));
}

TEST_F(LightWorld, ATapInsideTheBandEdgesIncludedRecoloursTheLight) {
  // The limits are -1 and 1. The last row is well inside them but over a button, so the position
  // alone does not decide.
  const struct {
    float x;
    bool overUi;
    bool changes;
  } cases[] = {{-1, false, true}, {1, false, true}, {0, false, true}, {-1.001f, false, false},
               {1.001f, false, false}, {0, true, false}};
  for (auto c : cases) {
    Light& light = LightObject("SpotLightTap");
    auto& tap = light.gameObject().AddComponent<SpotLightTap>();
    tap.minTapPosX = -1;
    tap.maxTapPosX = 1;
    // `before` must be a settled colour; read during the starting blend, it would differ later
    // even without a tap.
    Frames(60);  // the change it makes when it starts
    const Color before = light.color;
    PointerState& p = world->pointer();
    p.down = true;
    p.overUi = c.overUi;
    p.world = {c.x, 3};
    Frames(1);
    Frames(60);
    EXPECT_EQ(!SameColor(light.color, before), c.changes) << c.x << (c.overUi ? " over a button" : "");
    // Removed so that this light does not also answer the next row's tap.
    world->Destroy(&light.gameObject());
  }
}

// The zone is 2 wide and 4 high around the origin. The creature starts outside it at (5, 5), and
// one frame runs before each test, so every test begins with a dark light.
class ZoneWorld : public LightWorld {
 protected:
  void SetUp() override {
    LightWorld::SetUp();
    creature = &world->CreateObject("player");
    creature->transform.localPosition = {5, 5, 0};
    light = &LightObject("SpotLightZone");
    light->color = {0, 0, 0, 1};
    zone = &light->gameObject().AddComponent<SpotLightZone>();
    zone->playerTransform = &creature->transform;  // the scene's creature is found by type
    zone->xMin = -1, zone->xMax = 1, zone->yMin = -2, zone->yMax = 2;
    Frames(1);
  }
  bool Dark() const { return SameColor(light->color, {0, 0, 0, 1}); }
  GameObject* creature = nullptr;
  Light* light = nullptr;
  SpotLightZone* zone = nullptr;
};

TEST_F(ZoneWorld, TheBorderCountsAsInside) {
  for (Vec2 p : {Vec2{-1, 0}, Vec2{1, 2}, Vec2{0, -2}, Vec2{1, -2}}) EXPECT_TRUE(zone->Contains(p)) << p.x << "," << p.y;
  for (Vec2 p : {Vec2{-1.01f, 0}, Vec2{0, 2.01f}}) EXPECT_FALSE(zone->Contains(p)) << p.x << "," << p.y;
}

TEST_F(ZoneWorld, StayingInsideLightsItAfterAPauseAndLeavingDarkensIt) {
  creature->transform.localPosition = {1, 2, 0};  // on the corner
  // 80 frames are about 1.33 s, just short of the pause; the next 100 bring the stay to 3 s.
  Frames(80);
  EXPECT_TRUE(zone->isInside);
  EXPECT_TRUE(Dark()) << "nothing before the pause of one and a half seconds";
  Frames(100);
  EXPECT_FALSE(Dark());
  Frames(60);
  creature->transform.localPosition = {3, 0, 0};
  // The fade needs 90 frames, and five more are allowed for rounding.
  Frames(95);
  EXPECT_TRUE(Dark()) << "blended to dark over one and a half seconds";
}

TEST_F(ZoneWorld, InAndOutWithinThePauseEndsDarkWithNoNewColour) {
  creature->transform.localPosition = {0, 0, 0};
  // One second inside, so the pause has half a second left when the creature leaves.
  Frames(60);
  creature->transform.localPosition = {3, 0, 0};
  // Checked at every frame for four seconds, so even a brief flash after the pause would have
  // ended is caught.
  for (int i = 0; i < 240; ++i) {
    Frames(1);
    ASSERT_TRUE(Dark()) << "frame " << i;
  }
}

// The store counts from 0 and the label from 1, so stored 1 reads "Light:2". The last mode reads
// OFF whatever its number, and the step after it wraps to 0.
TEST_F(LightWorld, ThreeModesStepOneTwoOffAndRoundWithTheirPagesAndTheStore) {
  LightChanger& changer = Changer({"a", "b", "off"});
  Frames(1);
  EXPECT_EQ(label->text, "Light:1");
  EXPECT_EQ(Shown(), "100");
  const struct {
    const char* label;
    const char* shown;
    int stored;
  } steps[] = {{"Light:2", "010", 1}, {"Light:OFF", "001", 2}, {"Light:1", "100", 0}};
  for (auto s : steps) {
    changer.progressLightType();
    EXPECT_EQ(label->text, s.label);
    EXPECT_EQ(Shown(), s.shown);
    // A second connection reads what was really written to the file, and the default of -1 tells a
    // missing key from a stored 0.
    EXPECT_EQ(SqlitePreferences(dir / "prefs.sqlite").GetInt("LIGHT_TYPE", -1), s.stored) << "saved at each step";
  }
  // Three entries for three steps: showing the first mode at the start reports no page.
  EXPECT_EQ(analytics.pages, (std::vector<std::string>{"/Button/light/2", "/Button/light/OFF", "/Button/light/1"}));
}

// The single mode is both first and last, and the last one's label wins. Stepping from 0 wraps
// straight back to 0.
TEST_F(LightWorld, WithOneModeItIsAlwaysShownAndOff) {
  LightChanger& changer = Changer({"off"});
  Frames(1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(label->text, "Light:OFF");
    EXPECT_EQ(Shown(), "1");
    EXPECT_EQ(changer.GetLightType(), 0);
    changer.progressLightType();
  }
}

TEST_F(LightWorld, TheLabelIsInTheLanguageOfTheUpdate) {
  // SetUp has already opened an English world; this replaces it before any light object is made.
  Open(SystemLanguage::Japanese);
  LightChanger& changer = Changer({"a", "off"});
  Frames(1);
  EXPECT_EQ(label->text, "ライト:1");
  changer.progressLightType();
  EXPECT_EQ(label->text, "ライト:OFF");
}

TEST_F(LightWorld, AStoredModeOutsideTheListShowsTheFirstAndKeepsTheValueUntilTheStep) {
  testing::LogCapture log;
  prefs->SetInt("LIGHT_TYPE", 7);  // a longer list of an earlier version, or a hand-edited store
  prefs->Save();
  LightChanger& changer = Changer({"a", "b", "off"});
  Frames(1);
  EXPECT_EQ(Shown(), "100");
  EXPECT_EQ(label->text, "Light:1");
  EXPECT_TRUE(log.Contains("light mode 7"));
  EXPECT_EQ(changer.GetLightType(), 7) << "kept until the player steps";
  // The step counts from the first mode, the one on show, and not from the stored 7: that gives 1,
  // where (7 + 1) % 3 would give 2 and show OFF.
  changer.progressLightType();
  EXPECT_EQ(changer.GetLightType(), 1);
  EXPECT_EQ(label->text, "Light:2");
  EXPECT_EQ(Shown(), "010");
}

}  // namespace
}  // namespace pelluvia
