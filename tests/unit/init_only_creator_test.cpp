// InitOnlyCreator: the list of templates is created once per installation, in order; the
// component always removes itself and leaves its object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/InstantTimer.h"
#include "platform/Engine.h"
#include "platform/SqlitePreferences.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

// One start of the game: a fresh world over a preferences file that outlasts it. Using the same
// path again is what makes a second launch of the same installation.
struct Launch {
  explicit Launch(const std::string& path) : prefs(path), world([this] {
                                                Services s;
                                                s.prefs = &prefs;
                                                return s;
                                              }()) {}
  // Must stay declared before world: the world's services point at it, so it has to be built first
  // and destroyed last.
  SqlitePreferences prefs;
  World world;
};

// The template notes its name when it is run, not when it is built, so the list records real
// creations and their order.
Template Named(std::vector<std::string>* made, std::string name) {
  return [made, name](World& w) {
    made->push_back(name);
    return &w.CreateObject(name);
  };
}

TEST(InitOnlyCreator, CreatesItsListOnceInOrderAndRemovesItself) {
  testing::ScratchDir dir;
  std::vector<std::string> made;
  for (int launch = 0; launch < 3; ++launch) {
    Launch l(dir / "prefs.sqlite");
    GameObject& holder = l.world.CreateObject("holder");
    holder.AddComponent<InitOnlyCreator>(std::vector<Template>{Named(&made, "a"), Named(&made, "b"), Named(&made, "c")});
    // The component is already gone when AddComponent() returns, before any Step().
    EXPECT_EQ(holder.GetComponent<InitOnlyCreator>(), nullptr) << "launch " << launch;
    l.world.Step(1.0 / 60);
    EXPECT_EQ(l.world.Find("holder"), &holder) << "the object stays";
    // Each launch has a new, empty world, so "a" can be found only where the templates ran: the
    // first launch.
    EXPECT_EQ(l.world.Find("a") != nullptr, launch == 0);
  }
  EXPECT_EQ(made, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SqlitePreferences(dir / "prefs.sqlite").GetInt("INIT_CREATE_SAVE_KEY"), 1) << "saved at once";
}

TEST(InitOnlyCreator, AnEmptyListStillMarksTheCreationDone) {
  testing::ScratchDir dir;
  {
    Launch l(dir / "prefs.sqlite");
    // The inner scope closes this launch before the next one opens the same file.
    l.world.CreateObject("holder").AddComponent<InitOnlyCreator>();
  }
  std::vector<std::string> made;
  Launch l(dir / "prefs.sqlite");
  EXPECT_EQ(l.prefs.GetInt("INIT_CREATE_SAVE_KEY"), 1);
  l.world.CreateObject("holder").AddComponent<InitOnlyCreator>(std::vector<Template>{Named(&made, "late")});
  EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace pelluvia
