// Scene objects: find by name and by type, deferred destroy with children, object templates,
// scene loads and the objects kept across them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InstantTimer.h"
#include "platform/Engine.h"

namespace pelluvia {
namespace {

// Follows objects through World's lookups, destruction, templates and scene loads. The id in a
// marker tells which object a search returned. Destroy and most loads take effect in two stages, a
// request now and the real work during a later Step, so the tests check the state both before and
// after calling Frame. The SceneLoads fixture registers two scenes and records each run of their
// builders, which shows how often and in what order scenes were built.
class Marker : public Component {
 public:
  explicit Marker(int id = 0) : id(id) {}
  int id;
};
class Other : public Component {};

void Frame(World& w) { w.Step(1.0 / 60.0); }

TEST(WorldObjects, FindByNameAndTypeSeeOnlyActiveLiveObjectsUnlessAsked) {
  World w{Services{}};
  GameObject& a = w.CreateObject("a");
  a.AddComponent<Marker>(1);
  GameObject& b = w.CreateObject("b");
  b.AddComponent<Other>();
  b.AddComponent<Marker>(2);
  GameObject& c = w.CreateObject("c");
  c.transform.SetParent(&b);
  c.AddComponent<Marker>(3);

  EXPECT_EQ(w.Find("b"), &b);
  EXPECT_EQ(w.Find("missing"), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Marker>()->id, 1);
  EXPECT_EQ(w.FindObjectsOfType<Marker>().size(), 3u);
  EXPECT_EQ(b.GetComponent<Marker>()->id, 2);
  EXPECT_EQ(b.FindChild("c"), &c);

  b.SetActive(false);  // hides c with it
  EXPECT_EQ(w.Find("b"), nullptr);
  EXPECT_EQ(w.Find("c"), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Other>(), nullptr);
  // Passing true includes inactive objects.
  EXPECT_EQ(w.FindObjectOfType<Other>(true), b.GetComponent<Other>());
  EXPECT_EQ(w.FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(w.FindObjectsOfType<Marker>(true).size(), 3u);

  w.Destroy(&a);  // gone from every search at once, freed at the end of the frame
  EXPECT_EQ(w.Find("a"), nullptr);
  // Even a search that includes inactive objects skips a destroyed one, so the first match is now
  // b's marker.
  EXPECT_EQ(w.FindObjectOfType<Marker>(true)->id, 2);
  Frame(w);
  // The hidden b and c remain: being inactive does not free an object.
  EXPECT_EQ(w.objects().size(), 2u);
}

TEST(WorldObjects, DestroyTakesTheChildrenAndDetachesFromALiveParent) {
  World w{Services{}};
  GameObject& root = w.CreateObject("root");
  GameObject& mid = w.CreateObject("mid");
  mid.transform.SetParent(&root);
  GameObject& leaf = w.CreateObject("leaf");
  leaf.transform.SetParent(&mid);
  w.Destroy(&mid);
  // Reading leaf is still valid here because freeing waits for the end of the frame; after Frame,
  // both mid and leaf dangle.
  EXPECT_TRUE(leaf.destroyed());
  EXPECT_FALSE(root.destroyed());
  Frame(w);
  ASSERT_EQ(w.objects().size(), 1u);
  // The live parent must drop its link to mid, or it would hold a pointer to freed memory.
  EXPECT_TRUE(root.transform.children().empty());
}

TEST(WorldObjects, TemplatesBuildObjectsWithTheirFieldsSet) {
  World w{Services{}};
  Template pellet = [](World& world) {
    GameObject& o = world.CreateObject("pellet");
    o.tag = "Food";
    o.transform.localPosition = {1, 2, 0};
    o.AddComponent<Marker>(7);
    return &o;
  };
  GameObject* first = w.Instantiate(pellet);
  GameObject* second = w.Instantiate(pellet);
  ASSERT_NE(first, second);
  EXPECT_EQ(second->tag, "Food");
  EXPECT_EQ(second->GetComponent<Marker>()->id, 7);
  // An empty template yields null instead of being called.
  EXPECT_EQ(w.Instantiate(Template{}), nullptr);
}

struct SceneLoads : ::testing::Test {
  World w{Services{}};
  std::vector<std::string> built;
  SceneLoads() {
    for (const char* name : {"one", "two"})
      w.RegisterScene(name, [this, name](World& world) {
        built.push_back(name);
        world.CreateObject(std::string("of ") + name).AddComponent<Marker>();
      });
  }
};

TEST_F(SceneLoads, ALoadReplacesEveryObjectNotKeptAcrossLoads) {
  w.LoadScene("one");
  GameObject& kept = w.CreateObject("kept");
  GameObject& keptChild = w.CreateObject("kept child");
  keptChild.transform.SetParent(&kept);
  // Only the parent is marked. One child was attached before this and one comes after, so keeping
  // has to follow the hierarchy as it stands at load time.
  kept.AddComponent<DontDestroyOnLoad>();
  GameObject& laterChild = w.CreateObject("child added after marking");
  laterChild.transform.SetParent(&kept);
  w.CreateObject("plain");

  w.LoadScene("two");
  Frame(w);
  w.LoadScene("one");
  Frame(w);

  std::vector<std::string> names;
  for (auto& o : w.objects()) names.push_back(o->name);
  // Survivors keep their creation order and the new scene's object comes last; "plain" and the
  // objects of the earlier scenes are gone.
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "kept child", "child added after marking", "of one"}));
  EXPECT_EQ(w.sceneName(), "one");
  EXPECT_EQ(built, (std::vector<std::string>{"one", "two", "one"}));
}

class LoadsInAwake : public Component {
 public:
  // Runs inside AddComponent, so the request arrives while the "eager" builder still has an object
  // to create.
  void Awake() override { world().LoadScene("two"); }
};

TEST_F(SceneLoads, ALoadAskedForWhileASceneIsBeingBuiltWaitsForTheBuildToFinish) {
  w.RegisterScene("eager", [](World& world) {
    world.CreateObject("asks").AddComponent<LoadsInAwake>();
    world.CreateObject("built after the ask");
  });
  w.LoadScene("eager");
  EXPECT_EQ(w.sceneName(), "eager");
  EXPECT_NE(w.Find("built after the ask"), nullptr);
  // The waiting request is carried out by this step.
  Frame(w);
  EXPECT_EQ(w.sceneName(), "two");
}

TEST_F(SceneLoads, TheInstantTimerSurvivesLoadsAndCallsBackAfterTheSceneIsReplaced) {
  w.LoadScene("one");
  int called = 0;
  std::vector<double> times;
  InstantTimer& timer = InstantTimer::Instance(w);
  EXPECT_EQ(&InstantTimer::Instance(w), &timer);
  timer.Wait(0.5f, [&] { ++called, times.push_back(w.time().time); });
  timer.Wait(0.25f, [&] { called += 10, times.push_back(w.time().time); });
  w.LoadScene("two");
  for (int i = 0; i < 60; ++i) Frame(w);
  // 1 + 10: each callback ran exactly once, although the scene was replaced while both waits were
  // pending.
  EXPECT_EQ(called, 11);
  ASSERT_EQ(times.size(), 2u);
  // The shorter wait fires first despite being asked for second. A wait can only end on a frame,
  // hence the tolerance of one frame.
  EXPECT_NEAR(times[0], 0.25, 1.0 / 60.0 + 1e-9);
  EXPECT_NEAR(times[1], 0.5, 1.0 / 60.0 + 1e-9);
  EXPECT_EQ(&InstantTimer::Instance(w), &timer);
  EXPECT_EQ(w.Find("InstantTimer"), &timer.gameObject());
}

}  // namespace
}  // namespace pelluvia
