// A fixed set of worker threads with a bounded backlog. When the backlog is full the accepting
// thread waits, so excess connections stay in the kernel's queue instead of in our memory.
#pragma once
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelluvia::server {

class BoundedTaskQueue : public httplib::TaskQueue {
 public:
  BoundedTaskQueue(size_t threads, size_t backlog);
  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

 private:
  void Work();
  size_t backlog_;
  std::mutex mutex_;
  std::condition_variable hasJob_;
  std::condition_variable hasRoom_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pelluvia::server
