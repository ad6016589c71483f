// Which pending reminders to show now. When several of one kind are already due (the machine was
// off, asleep, or no notification service answered), only the latest of that kind is shown: the
// older ones say less than it does and would arrive as a burst.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pelluvia {

struct DueItem {
  int64_t atMs;  // fire time, Unix milliseconds (UTC)
  std::string kind;
};

struct CatchUpPlan {
  std::vector<size_t> now;      // indices to show now, oldest first
  std::vector<size_t> later;    // not yet due
  std::vector<size_t> dropped;  // due, but a later one of the same kind is due too
};

// An item without a kind is a kind of its own.
CatchUpPlan PlanCatchUp(const std::vector<DueItem>& items, int64_t nowMs);

}  // namespace pelluvia
