// Food and water carry their icons beside the values, in pictures as on screen; a low value
// changes the icon's shape (hollow, with a badge), not only its colour.
#include "care/FoodManager.h"
#include "creature/Player.h"
#include "platform/Widgets.h"
#include "scene/game_fixture.h"
#include "support/Picture.h"
#include "ui/StatusGauge.h"

namespace pelluvia::test {
namespace {

class StatusGaugeScene : public GameFixture {
 protected:
  std::string IconOf(const std::string& name) {
    GameObject* o = game->world().Find(name + "_icon");
    return o && o->GetComponent<Image>() ? o->GetComponent<Image>()->picture : "<none>";
  }
};

TEST_F(StatusGaugeScene, EachValueHasItsIconAndALowOneShowsByShape) {
  Start();
  Run("frames 30\nanswer yes\nanswer yes\nrun 2");
  EXPECT_EQ(IconOf("food"), "status_food");
  EXPECT_EQ(IconOf("water"), "status_water");
  const std::string shot = (dir_ / "status.png").string();
  Run("shot " + shot);
  ::Picture p(shot);
  ASSERT_TRUE(p.ok());
  // The icons are white shapes left of each value.
  for (const Region icon : {Region{27 / 540.0, 65 / 960.0, 57 / 540.0, 95 / 960.0},
                            Region{265 / 540.0, 65 / 960.0, 295 / 540.0, 95 / 960.0}})
    EXPECT_GT(p.ShareBrighterThan(icon, 230), 0.15) << icon.x0;

  struct Case {
    int hunger;
    const char* icon;
  };
  for (const Case& c : {Case{31, "status_food"}, Case{30, "status_food_low"}, Case{5, "status_food_low"},
                        Case{80, "status_food"}}) {
    Run("pref int hungryParam " + std::to_string(c.hunger) + "\nrun 1.2");
    EXPECT_EQ(TextOf("food"), std::to_string(c.hunger) + "%");
    EXPECT_EQ(IconOf("food"), c.icon) << c.hunger;
  }
  EXPECT_EQ(IconOf("water"), "status_water");
}

// Pellets drop in at the top of the tank, level with the status rows: faint behind them, in full
// view below them.
TEST_F(StatusGaugeScene, PelletsSinkBehindTheStatusTexts) {
  Start();
  Run("frames 30\nanswer yes\nanswer yes\nrun 1");
  game->world().FindObjectOfType<Player>()->enabled = false;  // it would swim up and eat the pellet there
  Run("press food\nframes 1");
  Food* food = game->world().FindObjectOfType<Food>();
  ASSERT_NE(food, nullptr);
  GameObject* pellet = &food->gameObject();
  auto* sprite = pellet->GetComponent<Sprite>();
  EXPECT_GT(sprite->color.a, 0.2f) << "seen arriving";
  EXPECT_LT(sprite->color.a, 0.5f) << "faint behind the texts";
  auto inTank = [&] { return game->world().FindObjectOfType<Food>() == food; };
  for (int i = 0; i < 1200 && inTank() && sprite->color.a < 1.0f; ++i) Run("frames 1");
  ASSERT_TRUE(inTank()) << "not eaten before it shows";
  EXPECT_EQ(sprite->color.a, 1.0f) << "in view below them";
  EXPECT_LT(pellet->transform.position().y, 3.9f) << "the texts' bottom is 106 canvas pixels from the top";
}

// A clock set years ahead makes a long size text: it stays on its row, beside the day, instead of
// wrapping down over the water's value.
TEST_F(StatusGaugeScene, ALongSizeTextStaysOnItsRow) {
  Start();
  Run("frames 30\nanswer yes\nanswer yes\npref int LIGHT_TYPE 4\npref string firstSaveDate -9223372036854775808\n"
      "relaunch\nrun 1\nanswer yes\nrun 1");
  ASSERT_EQ(TextOf("size").size(), std::string("1,034,459.031963mm").size()) << TextOf("size");
  const std::string shot = (dir_ / "long-size.png").string();
  Run("shot " + shot);
  ::Picture p(shot);
  ASSERT_TRUE(p.ok());
  EXPECT_GT(p.ShareBrighterThan({265 / 540.0, 30 / 960.0, 500 / 540.0, 52 / 960.0}, 235), 0.03) << "on its row";
  EXPECT_LT(p.ShareBrighterThan({265 / 540.0, 4 / 960.0, 500 / 540.0, 18 / 960.0}, 235), 0.005) << "not on two lines";
}

}  // namespace
}  // namespace pelluvia::test
