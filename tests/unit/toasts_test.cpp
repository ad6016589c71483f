// Toasts fade in, stay, fade out by themselves; at most a few at once; a new launch starts clean.
#include <gtest/gtest.h>

#include "platform/Toasts.h"

namespace pelluvia {
namespace {

TEST(Toasts, FadeInStayFadeOutAndGiveWayToNewerOnes) {
  Time time;
  Toasts toasts(nullptr);
  toasts.SetTime(&time);
  toasts.Post("Saved to Pictures");
  ASSERT_EQ(toasts.Visible().size(), 1u);
  EXPECT_FLOAT_EQ(toasts.Visible()[0].alpha, 0);
  time.time = Toasts::kFadeSeconds / 2;
  EXPECT_NEAR(toasts.Visible()[0].alpha, 0.5, 1e-6);
  time.time = 1.5;
  EXPECT_FLOAT_EQ(toasts.Visible()[0].alpha, 1);
  time.time = Toasts::kSeconds - Toasts::kFadeSeconds / 2;
  EXPECT_NEAR(toasts.Visible()[0].alpha, 0.5, 1e-6);
  time.time = Toasts::kSeconds;
  EXPECT_TRUE(toasts.Visible().empty());
  EXPECT_EQ(toasts.ToJson(), nlohmann::json::array());

  for (int i = 0; i < 5; ++i) toasts.Post("t" + std::to_string(i));
  EXPECT_EQ(toasts.ToJson(), (nlohmann::json{"t2", "t3", "t4"}));
  Time next;
  toasts.SetTime(&next);
  EXPECT_TRUE(toasts.Visible().empty());
}

}  // namespace
}  // namespace pelluvia
