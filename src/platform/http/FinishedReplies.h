// A worker-run client's replies on their way to the game's thread: those finished and waiting for
// Poll, and how many are still out. Guarded by the client's own mutex, which also guards its queue,
// so a request is counted in the same step that queues it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/http/HttpClient.h"

namespace pelluvia::http {

class FinishedReplies {
 public:
  // Under the client's lock.
  void Submitted() { ++inFlight_; }
  void Finish(std::function<void(Response)> onDone, Response response) {
    ready_.emplace_back(std::move(onDone), std::move(response));
    if (--inFlight_ == 0) idle_.notify_all();
  }
  // Without the lock: takes it to collect, then runs the callbacks outside it (they may submit).
  void Poll(std::mutex& mutex) {
    std::deque<std::pair<std::function<void(Response)>, Response>> ready;
    {
      std::lock_guard lock(mutex);
      ready.swap(ready_);
    }
    for (auto& [onDone, response] : ready)
      if (onDone) onDone(std::move(response));
  }
  bool WaitIdle(std::mutex& mutex, double timeoutSec) {
    std::unique_lock lock(mutex);
    return idle_.wait_for(lock, std::chrono::duration<double>(timeoutSec), [&] { return inFlight_ == 0; });
  }

 private:
  std::deque<std::pair<std::function<void(Response)>, Response>> ready_;  // waiting for Poll
  size_t inFlight_ = 0;                                                   // submitted and not yet finished
  std::condition_variable idle_;
};

}  // namespace pelluvia::http
