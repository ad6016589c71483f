// Seedable uniform random numbers with the engine's conventions: float ranges include both ends,
// int ranges exclude the maximum. std::mt19937_64 is fully specified, so seeds are portable.
#include <gtest/gtest.h>

#include <set>

#include "platform/Random.h"

namespace pelluvia {
namespace {

TEST(Random, FloatRangesIncludeBothEnds) {
  // Seeds whose first draw is within rounding of the lowest and of the highest value.
  EXPECT_EQ(Random(5322908).Range(1.0f, 2.0f), 1.0f);
  EXPECT_EQ(Random(3138459).Range(1.0f, 2.0f), 2.0f);
}

TEST(Random, FloatDrawsStayInsideTheRange) {
  Random r(42);
  float lo = 10, hi = -10;
  for (int i = 0; i < 100000; ++i) {
    float v = r.Range(-3.0f, 3.0f);
    ASSERT_GE(v, -3.0f);
    ASSERT_LE(v, 3.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -2.99f);
  EXPECT_GT(hi, 2.99f);
  EXPECT_EQ(r.Range(4.0f, 4.0f), 4.0f);
}

TEST(Random, IntRangesExcludeTheMaximum) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(r.Range(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 4), 5);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  Random a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    float x = a.value();
    EXPECT_EQ(x, b.value());
    differs |= x != c.value();
  }
  EXPECT_TRUE(differs);
  a.Seed(99);
  Random fresh(99);
  EXPECT_EQ(a.Range(0, 1000), fresh.Range(0, 1000));
}

}  // namespace
}  // namespace pelluvia
