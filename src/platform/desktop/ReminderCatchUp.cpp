#include "platform/desktop/ReminderCatchUp.h"

#include <algorithm>
#include <map>

namespace pelluvia {

CatchUpPlan PlanCatchUp(const std::vector<DueItem>& items, int64_t nowMs) {
  CatchUpPlan plan;
  std::map<std::string, size_t> latest;  // kind -> index of its latest due item
  for (size_t i = 0; i < items.size(); ++i) {
    const DueItem& it = items[i];
    if (it.atMs > nowMs) {
      plan.later.push_back(i);
      continue;
    }
    if (it.kind.empty()) {
      plan.now.push_back(i);
      continue;
    }
    auto [pos, fresh] = latest.emplace(it.kind, i);
    if (fresh) continue;
    // Equal times keep the one scheduled last, as the game schedules a kind in rising urgency.
    if (it.atMs >= items[pos->second].atMs) {
      plan.dropped.push_back(pos->second);
      pos->second = i;
    } else {
      plan.dropped.push_back(i);
    }
  }
  for (auto& [kind, i] : latest) plan.now.push_back(i);
  auto byTime = [&](size_t a, size_t b) { return items[a].atMs != items[b].atMs ? items[a].atMs < items[b].atMs : a < b; };
  std::sort(plan.now.begin(), plan.now.end(), byTime);
  std::sort(plan.later.begin(), plan.later.end(), byTime);
  std::sort(plan.dropped.begin(), plan.dropped.end());
  return plan;
}

}  // namespace pelluvia
