// Per-address limits: at most `limit` events in any `windowSeconds`. A slot is taken before the
// attempt and given back when it turns out not to count (a successful redeem), so parallel
// attempts cannot overrun the limit. A limit of 0 switches the limiter off.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pelluvia::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(int limit, int64_t windowSeconds) : limit_(limit), window_(std::chrono::seconds(windowSeconds)) {}

  struct Slot {
    bool granted = false;
    int64_t retryAfterSeconds = 0;  // when not granted
    Clock::time_point at{};
  };
  Slot Take(const std::string& address, Clock::time_point now = Clock::now());
  void GiveBack(const std::string& address, const Slot& slot);

 private:
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> events;
  };
  Shard& ShardOf(const std::string& address);
  void Prune(Shard& shard, Clock::time_point now);

  int limit_;
  Clock::duration window_;
  std::array<Shard, 16> shards_;
};

}  // namespace pelluvia::server
