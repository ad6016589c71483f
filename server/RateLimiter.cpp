#include "RateLimiter.h"

#include <algorithm>
#include <functional>

namespace pelluvia::server {
namespace {
constexpr size_t kPruneAbove = 4096;  // addresses per shard before stale ones are dropped
}

RateLimiter::Shard& RateLimiter::ShardOf(const std::string& address) {
  return shards_[std::hash<std::string>{}(address) % shards_.size()];
}

void RateLimiter::Prune(Shard& shard, Clock::time_point now) {
  for (auto it = shard.events.begin(); it != shard.events.end();) {
    if (it->second.empty() || it->second.back() <= now - window_) {
      it = shard.events.erase(it);
    } else {
      ++it;
    }
  }
}

RateLimiter::Slot RateLimiter::Take(const std::string& address, Clock::time_point now) {
  if (limit_ <= 0) return {true, 0, now};
  Shard& shard = ShardOf(address);
  std::lock_guard lock(shard.mutex);
  if (shard.events.size() > kPruneAbove) Prune(shard, now);
  auto& events = shard.events[address];
  while (!events.empty() && events.front() <= now - window_) events.pop_front();
  if (events.size() >= static_cast<size_t>(limit_)) {
    const auto wait = events.front() + window_ - now;
    const int64_t seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    return {false, std::max<int64_t>(seconds, 1), now};
  }
  events.push_back(now);
  return {true, 0, now};
}

void RateLimiter::GiveBack(const std::string& address, const Slot& slot) {
  if (limit_ <= 0 || !slot.granted) return;
  Shard& shard = ShardOf(address);
  std::lock_guard lock(shard.mutex);
  auto found = shard.events.find(address);
  if (found == shard.events.end()) return;
  auto& events = found->second;
  auto it = std::find(events.begin(), events.end(), slot.at);
  if (it != events.end()) events.erase(it);
}

}  // namespace pelluvia::server
