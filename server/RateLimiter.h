// Per-address limits: at most `limit` events in any `windowSeconds`. A slot is taken before the
// attempt and given back when it turns out not to count (a successful redeem), so parallel
// attempts cannot overrun the limit. A limit of 0 switches the limiter off.
//
// The table has a fixed memory budget: past it the address touched longest ago is forgotten, so a
// flood of addresses costs no more memory, and the limit still holds for every address kept.
// IPv6 addresses count by their /64, the block one subscriber is given.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelluvia::server {

// What an address is counted under: IPv4 as it is, IPv6 by its first 64 bits.
std::string AddressKey(std::string_view address);

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kDefaultBudgetBytes = 8 << 20;

  RateLimiter(int limit, int64_t windowSeconds, size_t budgetBytes = kDefaultBudgetBytes);

  struct Slot {
    bool granted = false;
    int64_t retryAfterSeconds = 0;  // when not granted
    Clock::time_point at{};
  };
  Slot Take(const std::string& address, Clock::time_point now = Clock::now());
  void GiveBack(const std::string& address, const Slot& slot);

  size_t Addresses() const;  // kept now
  size_t Capacity() const { return perShard_ * shards_.size(); }

 private:
  struct Entry {
    std::string key;
    std::vector<Clock::time_point> events;  // oldest first, at most `limit`
  };
  struct Shard {
    mutable std::mutex mutex;
    std::list<Entry> recent;  // most recently touched first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index;
  };
  Shard& ShardOf(const std::string& key);

  int limit_;
  Clock::duration window_;
  size_t perShard_;
  std::array<Shard, 16> shards_;
};

}  // namespace pelluvia::server
