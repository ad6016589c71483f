/*
 * Runs queued jobs on worker threads started by the constructor; one mutex guards the queue, and
 * two condition variables let producers wait for room and workers wait for jobs.
 */
#include "BoundedTaskQueue.h"

namespace pelluvia::server {

BoundedTaskQueue::BoundedTaskQueue(size_t threads, size_t backlog) : backlog_(backlog > 0 ? backlog : 1) {
  for (size_t i = 0; i < (threads > 0 ? threads : 1); ++i) threads_.emplace_back([this] { Work(); });
}

void BoundedTaskQueue::enqueue(std::function<void()> fn) {
  std::unique_lock lock(mutex_);
  hasRoom_.wait(lock, [this] { return stopping_ || jobs_.size() < backlog_; });
  jobs_.push_back(std::move(fn));  // after stop too: the job closes its socket
  lock.unlock();
  hasJob_.notify_one();
}

void BoundedTaskQueue::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  hasJob_.notify_all();
  hasRoom_.notify_all();
  for (auto& t : threads_) t.join();
}

void BoundedTaskQueue::Work() {
  for (;;) {
    std::function<void()> fn;
    {
      std::unique_lock lock(mutex_);
      hasJob_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Empty here means stopping, since the wait ends otherwise only with a job: what is still
      // queued at shutdown is run before the workers exit.
      if (jobs_.empty()) return;
      fn = std::move(jobs_.front());
      jobs_.pop_front();
    }
    hasRoom_.notify_one();
    fn();
  }
}

}  // namespace pelluvia::server
