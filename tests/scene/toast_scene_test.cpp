// A toast is drawn over the tank above the button row, in pictures as on screen, and leaves by itself.
#include "platform/Toasts.h"
#include "scene/game_fixture.h"
#include "support/Picture.h"

namespace pelluvia::test {
namespace {

class ToastScene : public GameFixture {};

TEST_F(ToastScene, ShowsAboveTheButtonRowThenLeaves) {
  Start();
  Run("frames 30\nanswer yes\nanswer yes\nframes 30");
  const std::string before = (dir_ / "before.png").string(), with = (dir_ / "with.png").string();
  Run("shot " + before);
  game->world().services().toasts->Post("Saved to Pictures/pelluvia-2024-01-01.png");
  Run("frames 60\nshot " + with);
  EXPECT_EQ(Dump()["toasts"], nlohmann::json{"Saved to Pictures/pelluvia-2024-01-01.png"});
  ASSERT_EQ(EventsOf("toast").size(), 1u);

  ::Picture a(before), b(with);
  ASSERT_TRUE(a.ok() && b.ok());
  const Region band{0.2, 0.76, 0.8, 0.80};
  EXPECT_GT(b.ShareDifferent(a, band, 60), 0.3);
  EXPECT_LT(b.Mean(band).Luma(), a.Mean(band).Luma());

  Run("run 4");
  EXPECT_EQ(Dump()["toasts"], nlohmann::json::array());
}

}  // namespace
}  // namespace pelluvia::test
