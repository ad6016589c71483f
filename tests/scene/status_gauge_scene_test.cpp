// Food and water carry their icons beside the values, in pictures as on screen; a low value
// changes the icon's shape (hollow, with a badge), not only its colour.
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
  // The icons are white shapes on the darker status plate, left of each value.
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

}  // namespace
}  // namespace pelluvia::test
