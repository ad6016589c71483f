/*
 * Checks how reminders are sorted at catch-up into those to show now, those to schedule later and
 * those to drop. Each table row gives items and a current time, and the resulting plan is compared
 * list by list.
 */
#include <gtest/gtest.h>

#include "platform/desktop/ReminderCatchUp.h"

namespace pelluvia {
namespace {

struct Case {
  const char* name;
  std::vector<DueItem> items;
  int64_t now;
  // Indices into items, not times; their order is part of the expectation.
  std::vector<size_t> showNow, later, dropped;
};

// In the mixed row at time 100, hunger is due at 10 and 60, so index 1 is shown and index 0
// dropped. The kinds' winners, due at 5, 30, 60 and 90, come out as 4, 3, 1, 6.
TEST(ReminderCatchUp, OnlyTheLatestDueOfEachKindIsShown) {
  const Case cases[] = {
      {"nothing", {}, 100, {}, {}, {}},
      {"nothing due yet", {{200, "hunger"}, {300, "water"}}, 100, {}, {0, 1}, {}},
      {"one due", {{50, "hunger"}, {300, "hunger"}}, 100, {0}, {1}, {}},
      {"due exactly now", {{100, "hunger"}}, 100, {0}, {}, {}},
      {"four hunger due: the latest",
       {{10, "hunger"}, {20, "hunger"}, {30, "hunger"}, {40, "hunger"}},
       100,
       {3},
       {},
       {0, 1, 2}},
      {"each kind its latest, oldest first",
       {{10, "hunger"}, {60, "hunger"}, {20, "water"}, {30, "water"}, {5, "anniversary"}, {40, "weekly"},
        {90, "weekly"}, {500, "weekly"}},
       100,
       {4, 3, 1, 6},
       {7},
       {0, 2, 5}},
      {"the rest at their times, in time order",
       {{400, "water"}, {10, "water"}, {200, "hunger"}, {20, "hunger"}},
       100,
       {1, 3},
       {2, 0},
       {}},
      {"equal times: the one scheduled last", {{50, "hunger"}, {50, "hunger"}}, 100, {1}, {}, {0}},
      {"no kind: never passed over", {{10, ""}, {20, ""}}, 100, {0, 1}, {}, {}},
  };
  for (const auto& c : cases) {
    CatchUpPlan p = PlanCatchUp(c.items, c.now);
    EXPECT_EQ(p.now, c.showNow) << c.name;
    EXPECT_EQ(p.later, c.later) << c.name;
    EXPECT_EQ(p.dropped, c.dropped) << c.name;
  }
}

}  // namespace
}  // namespace pelluvia
