/*
 * Checks the growth and water formulas against worked values, then a screen colour fade frame by
 * frame. The formula tests call plain functions directly, with ages and elapsed times in seconds,
 * and need no world. The fade tests share a fixture that puts one CameraFade into a world with
 * empty services and calls its Advance itself, so the world is not stepped.
 */
#include <gtest/gtest.h>

#include "care/CameraFade.h"
#include "care/GrowthRules.h"
#include "care/WaterManager.h"
#include "platform/World.h"

namespace pelluvia {
namespace {

using namespace GrowthRules;

// One unit of size is 100 mm: age 0 gives 0.2, shown as 20 mm, and each day adds 1.4 mm. Eight
// hours are a third of that, 0.466667.
TEST(GrowthRules, SizeTextAlwaysGroupsWithCommaAndSixDecimals) {
  struct Case {
    double size;
    const char* text;
  } cases[] = {
      {SizeFromAge(0), "20.000000mm"},
      {SizeFromAge(86400), "21.400000mm"},
      {SizeFromAge(1000.0 * 86400), "1,420.000044mm"},
      {SizeFromSeconds(8 * 3600), "0.466667mm"},
      {SizeFromSeconds(-8 * 3600), "-0.466667mm"},
      {12345.678, "1,234,567.800000mm"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.size), c.text) << c.size;
}

// The day is 1 plus the whole days of age. For -82800 s the quotient -0.96 truncates to 0, giving
// day 1, where rounding down would give 0.
TEST(GrowthRules, DayCountTruncatesTowardZero) {
  struct Case {
    double age;
    int day;
  } cases[] = {{0, 1}, {86399.9, 1}, {86400, 2}, {-82800, 1}, {-90000, 0}, {1000.0 * 86400, 1001}};
  for (const auto& c : cases) EXPECT_EQ(DayCount(c.age), c.day) << c.age;
  EXPECT_EQ(DayText(12, true), "12日目");
  EXPECT_EQ(DayText(12, false), "Day 12");
}

TEST(GrowthRules, ScaleIsSingleValueDividedByTankLevel) {
  // The divisor is the level plus one: 6 / 1 here, 9 / 3 below.
  EXPECT_EQ(Scale(6.0, 0), 6.0f);
  EXPECT_EQ(Scale(9.0, 2), 3.0f);
  // The bigger-tank threshold is crossed after about 364.29 days at level 0.
  EXPECT_LE(Scale(SizeFromAge(364.28 * 86400), 0), 5.3f);
  EXPECT_GT(Scale(SizeFromAge(364.30 * 86400), 0), 5.3f);
}

// The whole points lost are taken from 100, so 6047 s still costs nothing and 604800 s, seven
// days, costs all. Zero is the floor, while a negative time adds: 86400 / 6048 gives 14 points
// above 100.
TEST(WaterRules, QualityLosesOnePointEvery6048SecondsWithoutUpperLimit) {
  struct Case {
    double passed;
    int quality;
  } cases[] = {{0, 100}, {6047, 100}, {6048, 99}, {302400, 50}, {514080, 15}, {604800, 0}, {2e6, 0}, {-86400, 114}};
  for (const auto& c : cases) EXPECT_EQ(WaterRules::Quality(c.passed), c.quality) << c.passed;
}

TEST(WaterRules, TintGoesFromWhiteToGreenAndIsNotClamped) {
  EXPECT_EQ(WaterRules::Tint(100), (Color{1, 1, 1, 1}));
  EXPECT_EQ(WaterRules::Tint(0), (Color{0.25f, 1, 0.25f, 1}));
  // Red runs as 0.25 + 0.75 x quality / 100, so 114 gives 0.25 + 0.855 = 1.105.
  EXPECT_FLOAT_EQ(WaterRules::Tint(114).r, 1.105f);
}

class FadeTest : public ::testing::Test {
 protected:
  World world{Services{}};
  CameraFade& fade = world.CreateObject("fade").AddComponent<CameraFade>();
  int Frames(int n) {
    for (int i = 0; i < n; ++i) fade.Advance(1.0f / 60);
    return n;
  }
};

TEST_F(FadeTest, TransparentToBlackEndsExactlyOnBlack) {
  fade.StartFade({0, 0, 0, 1}, 0.5f);
  Frames(1);
  EXPECT_GT(fade.currentColor().a, 0);  // drawn from its first step
  Frames(40);
  EXPECT_EQ(fade.currentColor(), (Color{0, 0, 0, 1}));
  EXPECT_EQ(fade.m_DeltaColor, (Color{0, 0, 0, 0}));
}

TEST_F(FadeTest, DurationZeroSetsAtOnceAndLeavesARunningFade) {
  fade.StartFade({0, 0, 0, 1}, 1.0f);
  Frames(6);
  fade.StartFade({1, 0, 0, 0.5f}, 0);
  EXPECT_EQ(fade.currentColor(), (Color{1, 0, 0, 0.5f}));
  // Setting a colour at once replaces only the current one; the earlier fade keeps its target and
  // moves on from the new colour.
  EXPECT_EQ(fade.m_TargetScreenOverlayColor, (Color{0, 0, 0, 1}));
  Frames(1);
  EXPECT_GT(fade.currentColor().a, 0.5f);
}

// Start and target share alpha 1, and the fade does not stop at its target then: green gains 2 a
// second, reaches 1 after 0.5 s and keeps rising.
TEST_F(FadeTest, SameAlphaFadeRunsPastItsTarget) {
  fade.StartFade({0, 0, 0, 1}, 0);
  fade.StartFade({0.9f, 1, 1, 1}, 0.5f);
  Frames(45);  // 0.75 s
  EXPECT_GT(fade.currentColor().g, 1.0f);
}

}  // namespace
}  // namespace pelluvia
