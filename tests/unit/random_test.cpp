// Seedable uniform random numbers with the engine's conventions: float ranges include both ends,
// int ranges exclude the maximum. std::mt19937_64 is fully specified, so seeds are portable.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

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

// The same numbers from libstdc++ (the desktop) and libc++ (the browser build): each draw is the
// game's own arithmetic on the standard's mt19937_64, never a library's distribution. These were
// taken from both builds.
TEST(Random, ASeedGivesTheSameNumbersWithEveryStandardLibrary) {
  Random small(20240601);
  std::vector<int> draws;
  for (int i = 0; i < 8; ++i) draws.push_back(small.Range(0, 100));
  EXPECT_EQ(draws, (std::vector<int>{22, 95, 17, 92, 35, 92, 45, 49}));
  Random wide(7);  // the whole int range: the span does not fit an int
  draws.clear();
  for (int i = 0; i < 4; ++i) draws.push_back(wide.Range(INT_MIN, INT_MAX));
  EXPECT_EQ(draws, (std::vector<int>{746995417, -314955593, -1099414385, 1045686523}));
  Random floats(3);
  EXPECT_FLOAT_EQ(floats.Range(-1.0f, 1.0f), 0.117531978f);
  EXPECT_FLOAT_EQ(floats.Range(-1.0f, 1.0f), -0.608472466f);
}

TEST(Random, IntDrawsAreEvenlySpread) {
  Random r(11);
  int counts[7] = {};
  for (int i = 0; i < 70000; ++i) ++counts[r.Range(0, 7)];
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

}  // namespace
}  // namespace pelluvia
