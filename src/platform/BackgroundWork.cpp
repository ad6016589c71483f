#include "platform/BackgroundWork.h"

#include "platform/Threads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace pelluvia {

namespace {
// Without threads (the browser) the jobs run on the game's thread, one in each Poll (a frame), or
// all at once in WaitIdle.
constexpr bool kWorker = kHasThreads;
}  // namespace

struct BackgroundWork::Impl {
  struct Item {
    Job job;
    Done done;
    std::string error;
    long long generation = 0;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Item> queued;
  std::vector<Item> finished;
  size_t running = 0;
  bool stopping = false;
  long long generation = 0;  // DropResults starts a new one
  std::thread worker;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || !queued.empty(); });
      if (queued.empty()) return;  // stopping, and nothing left to do
      RunOldest(lock);
    }
  }

  // Runs the oldest job waiting (called with the lock held; it is let go while the job runs).
  void RunOldest(std::unique_lock<std::mutex>& lock) {
    Item item = std::move(queued.front());
    queued.pop_front();
    ++running;
    lock.unlock();
    try {
      item.error = item.job ? item.job() : "";
    } catch (const std::exception& e) {
      item.error = e.what();
    }
    lock.lock();
    --running;
    finished.push_back(std::move(item));
    changed.notify_all();
  }
};

BackgroundWork::BackgroundWork() : impl_(std::make_unique<Impl>()) {}

BackgroundWork::~BackgroundWork() {
  {
    std::unique_lock lock(impl_->mutex);
    impl_->stopping = true;
    if (!kWorker)
      while (!impl_->queued.empty()) impl_->RunOldest(lock);
  }
  impl_->changed.notify_all();
  if (impl_->worker.joinable()) impl_->worker.join();
}

void BackgroundWork::Submit(Job job, Done done) {
  std::lock_guard lock(impl_->mutex);
  impl_->queued.push_back({std::move(job), std::move(done), "", impl_->generation});
  if (kWorker && !impl_->worker.joinable()) impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
  impl_->changed.notify_all();
}

void BackgroundWork::Poll() {
  std::vector<Impl::Item> ready;
  long long generation = 0;
  {
    std::unique_lock lock(impl_->mutex);
    if (!kWorker && !impl_->queued.empty()) impl_->RunOldest(lock);
    if (impl_->finished.empty()) return;
    ready.swap(impl_->finished);
    generation = impl_->generation;
  }
  for (auto& item : ready)
    if (item.done && item.generation == generation) item.done(item.error);
}

bool BackgroundWork::WaitIdle(double timeoutSec) {
  std::unique_lock lock(impl_->mutex);
  if (!kWorker)
    while (!impl_->queued.empty()) impl_->RunOldest(lock);
  return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSec),
                                 [this] { return impl_->queued.empty() && impl_->running == 0; });
}

void BackgroundWork::DropResults() {
  std::lock_guard lock(impl_->mutex);
  ++impl_->generation;
  impl_->finished.clear();
}

}  // namespace pelluvia
