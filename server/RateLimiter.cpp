/*
 * Limits events per address in a sliding window, using a table split into shards that each have
 * their own mutex. The key from AddressKey picks the shard; there a list ordered by last use holds
 * the event times, and an index finds the entry. Take drops expired times before it grants or
 * refuses, and GiveBack removes the time recorded in the slot.
 */
#include "RateLimiter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <functional>

namespace pelluvia::server {
namespace {

// What one kept address costs, roughly: its list and index nodes, its key and its event times.
constexpr size_t kEntryOverheadBytes = 192;

}  // namespace

std::string AddressKey(std::string_view address) {
  const std::string text(address);
  in6_addr v6{};
  if (text.find(':') == std::string::npos || inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
  // An IPv4 client seen through an IPv6 socket gets its plain IPv4 key, so both forms share one
  // count.
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    char v4[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &v6.s6_addr[12], v4, sizeof v4);
    return v4;
  }
  std::fill(std::begin(v6.s6_addr) + 8, std::end(v6.s6_addr), 0);
  char out[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &v6, out, sizeof out);
  return std::string(out) + "/64";
}

RateLimiter::RateLimiter(int limit, int64_t windowSeconds, size_t budgetBytes)
    : limit_(limit), window_(std::chrono::seconds(windowSeconds)) {
  // With a limit of 5 and 8-byte time points an entry is reckoned at 232 bytes, so 8 MiB over 16
  // shards gives 2259 entries each.
  const size_t perEntry = kEntryOverheadBytes + static_cast<size_t>(std::max(limit, 0)) * sizeof(Clock::time_point);
  perShard_ = std::max<size_t>(1, budgetBytes / perEntry / shards_.size());
}

RateLimiter::Shard& RateLimiter::ShardOf(const std::string& key) {
  return shards_[std::hash<std::string>{}(key) % shards_.size()];
}

RateLimiter::Slot RateLimiter::Take(const std::string& address, Clock::time_point now) {
  if (limit_ <= 0) return {true, 0, now};
  const std::string key = AddressKey(address);
  Shard& shard = ShardOf(key);
  std::lock_guard lock(shard.mutex);
  auto found = shard.index.find(key);
  if (found == shard.index.end()) {
    if (shard.recent.size() >= perShard_) {
      // Full: forget the address touched longest ago (its window is the likeliest to be over).
      shard.index.erase(shard.recent.back().key);
      shard.recent.pop_back();
    }
    shard.recent.push_front({key, {}});
    shard.recent.front().events.reserve(static_cast<size_t>(limit_));
    // The index key is a view, so it must refer to the string in the list node, which stays in
    // place, and not to the local key.
    found = shard.index.emplace(shard.recent.front().key, shard.recent.begin()).first;
  } else {
    shard.recent.splice(shard.recent.begin(), shard.recent, found->second);
  }
  auto& events = found->second->events;
  // An event exactly one window old has expired.
  const auto stale = std::find_if(events.begin(), events.end(), [&](auto t) { return t > now - window_; });
  events.erase(events.begin(), stale);
  if (events.size() >= static_cast<size_t>(limit_)) {
    // A refusal is not recorded, so repeated attempts do not lengthen the wait. Rounding up turns
    // 0.2 seconds into 1.
    const auto wait = events.front() + window_ - now;
    const int64_t seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    return {false, std::max<int64_t>(seconds, 1), now};
  }
  events.push_back(now);
  return {true, 0, now};
}

void RateLimiter::GiveBack(const std::string& address, const Slot& slot) {
  if (limit_ <= 0 || !slot.granted) return;
  const std::string key = AddressKey(address);
  Shard& shard = ShardOf(key);
  std::lock_guard lock(shard.mutex);
  auto found = shard.index.find(key);
  // The entry may have been evicted since Take.
  if (found == shard.index.end()) return;
  auto& events = found->second->events;
  auto it = std::find(events.begin(), events.end(), slot.at);
  if (it != events.end()) events.erase(it);
}

size_t RateLimiter::Addresses() const {
  size_t total = 0;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    total += shard.recent.size();
  }
  return total;
}

}  // namespace pelluvia::server
