// Page views counted in memory and added to the store about once a second, so a busy collector
// costs the store one small transaction a second rather than one per hit. A crash loses at most
// the last interval's counts.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "storage/Store.h"

namespace pelluvia::server {

class PageViewCounter {
 public:
  // Pages beyond this many distinct (day, page) pairs in one interval are counted under kOtherPage.
  static constexpr size_t kMaxPendingPages = 4096;
  static constexpr const char* kOtherPage = "(other)";

  PageViewCounter(Store& store, int flushMs);
  // Adds what is still pending before it returns.
  ~PageViewCounter();

  void Add(const std::string& day, const std::string& page, int64_t views = 1);
  // Writes what is pending now; a failed write keeps it for the next try.
  void Flush();

 private:
  Store& store_;
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, int64_t> pending_;
  std::mutex flushMutex_;  // one flush at a time
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Today's date in UTC as "YYYY-MM-DD".
std::string UtcDay(int64_t unixSeconds);

}  // namespace pelluvia::server
