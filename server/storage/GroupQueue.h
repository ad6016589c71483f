// Jobs handed from many threads to one writer thread, which takes every job waiting at that moment
// as one group: a group closes when the writer is free for it, never on a timer.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace pelluvia::server {

template <class Job>
class GroupQueue {
 public:
  // Throws once the queue is closed.
  void Push(Job job) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) throw std::runtime_error("store is closing");
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  // Waits for at least one job and takes up to `most`; empty only once closed and drained.
  std::vector<Job> TakeGroup(size_t most) {
    std::vector<Job> group;
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return closed_ || !jobs_.empty(); });
    while (!jobs_.empty() && group.size() < most) {
      group.push_back(std::move(jobs_.front()));
      jobs_.pop_front();
    }
    return group;
  }

  void Close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    wake_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool closed_ = false;
};

}  // namespace pelluvia::server
