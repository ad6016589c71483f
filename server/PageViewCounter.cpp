/*
 * Counts page views in a map that one background thread adds to the store every flushMs
 * milliseconds. Add touches only the map, and Flush swaps the map out before writing, so a slow
 * store does not hold up callers of Add.
 */
#include "PageViewCounter.h"

#include <spdlog/spdlog.h>

#include <ctime>
#include <vector>

namespace pelluvia::server {

std::string UtcDay(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

PageViewCounter::PageViewCounter(Store& store, int flushMs) : store_(store) {
  thread_ = std::thread([this, flushMs] {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(flushMs), [this] { return stopping_; })) {
      // Flush locks mutex_ itself, and locking it twice on one thread would deadlock.
      lock.unlock();
      Flush();
      lock.lock();
    }
  });
}

PageViewCounter::~PageViewCounter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  Flush();
}

void PageViewCounter::Add(const std::string& day, const std::string& page, int64_t views) {
  std::lock_guard lock(mutex_);
  auto key = std::make_pair(day, page);
  auto it = pending_.find(key);
  // With 4096 pairs waiting, a new pair is counted under its day's "(other)" while known pairs
  // keep their own count.
  if (it == pending_.end() && pending_.size() >= kMaxPendingPages) it = pending_.try_emplace({day, kOtherPage}, 0).first;
  else if (it == pending_.end()) it = pending_.emplace(std::move(key), 0).first;
  it->second += views;
}

void PageViewCounter::Flush() {
  std::lock_guard one(flushMutex_);
  std::map<std::pair<std::string, std::string>, int64_t> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(pending_);
  }
  if (taken.empty()) return;
  std::vector<PageViewCount> counts;
  counts.reserve(taken.size());
  for (const auto& [key, views] : taken) counts.push_back({key.first, key.second, views});
  try {
    store_.AddPageViews(counts);
  } catch (const std::exception& error) {
    spdlog::error("page views: store write failed, kept for the next try: {}", error.what());
    std::lock_guard lock(mutex_);
    // Added rather than assigned, since Add may have counted the same page during the failed
    // write.
    for (const auto& [key, views] : taken) pending_[key] += views;
  }
}

}  // namespace pelluvia::server
