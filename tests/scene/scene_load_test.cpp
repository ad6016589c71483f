// Every load of the main scene, in the whole headless game: no frame shows it before its objects
// have started (the menu closed, the texts in the player's language, no development-only button).
#include "scene/game_fixture.h"
#include "scene/set_up_check.h"
#include "support/Picture.h"

namespace pelluvia::test {
namespace {

class SceneLoad : public GameFixture {
 protected:
  // Runs `frames` frames one at a time and judges what there is to see after each.
  void ExpectSetUpAfterEveryFrame(int frames) {
    for (int i = 0; i < frames; ++i) {
      Run("frames 1");
      EXPECT_EQ(NotSetUp(Dump()), "") << "after frame " << game->world().time().frameCount;
    }
  }
  std::string Shot(const std::string& name) {
    std::string path = (dir_ / (name + ".png")).string();
    Run("shot " + path);
    return path;
  }
};

TEST_F(SceneLoad, TheFirstFramesOfALaunchShowTheSetUpScene) {
  Start();
  ExpectSetUpAfterEveryFrame(12);
  Run("answer yes\nanswer yes\nrelaunch");
  EXPECT_EQ(NotSetUp(Dump()), "");
  ExpectSetUpAfterEveryFrame(3);
}

TEST_F(SceneLoad, TheFirstPictureOfTheMainSceneHasNoMenuOverIt) {
  Start();
  Run("run 1\nanswer yes\nanswer yes\nrelaunch");
  while (EventsOf("scene").empty() || EventsOf("scene").back()["name"] != "default") Run("frames 1");
  ::Picture first(Shot("first"));
  Run("run 1");
  ::Picture later(Shot("later"));
  ASSERT_TRUE(first.ok() && later.ok());
  // The left of the menu's card, away from the light's moving rays: the water, as a second later.
  EXPECT_LT(first.ShareDifferent(later, {0.06, 0.25, 0.16, 0.75}, 60), 0.05);
}

TEST_F(SceneLoad, TheFramesAfterAResetShowTheSetUpScene) {
  Start();
  Run("run 1\nanswer yes\nanswer yes\npress menu\nrun 1\npress reset\nanswer yes");
  const size_t loads = EventsOf("scene").size();
  while (EventsOf("scene").size() == loads) Run("frames 1");  // the old scene, its menu open, until then
  EXPECT_EQ(NotSetUp(Dump()), "");
  ExpectSetUpAfterEveryFrame(3);
  EXPECT_EQ(Dump()["texts"]["day"], "Day 1");
}

}  // namespace
}  // namespace pelluvia::test
