/*
 * Queues items and posts them in batches from a worker thread. Enqueue adds to the queue and
 * starts the worker, Run waits for items, and SendOne takes a batch, builds its request and waits
 * for the outcome. The mutex guards the queue and the in-flight flag but is released during a
 * transfer. The destructor sets a deadline, then joins the worker.
 */
#include "platform/http/BatchSender.h"

#include <spdlog/spdlog.h>

#include <memory>

namespace pelluvia::http {

BatchSender::BatchSender(Options options, BuildRequest build)
    : options_(std::move(options)), build_(std::move(build)), client_(MakeClient()) {}

BatchSender::~BatchSender() {
  {
    std::lock_guard lock(mutex_);
    // Set before stopping_, because GivingUp() reads both without the lock and looks at the time
    // only once it sees stopping_ true.
    giveUpAt_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(options_.drainSec));
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (!queue_.empty())
    spdlog::info("{}: {} items not sent before the end", options_.name, queue_.size());
}

void BatchSender::Enqueue(std::string key, nlohmann::json item) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (queue_.size() >= options_.maxQueued) {
      queue_.pop_front();
      if (dropped_++ == 0) spdlog::info("{}: the queue is full; the oldest items are dropped", options_.name);
    }
    queue_.push_back({std::move(key), std::move(item)});
    // Started under the lock, so two callers cannot both start it.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

bool BatchSender::WaitIdle(double timeoutSec) {
  std::unique_lock lock(mutex_);
  // A batch leaves the queue before it is sent, so an empty queue alone does not mean idle.
  return idle_.wait_for(lock, std::chrono::duration<double>(timeoutSec), [this] { return queue_.empty() && !inFlight_; });
}

bool BatchSender::GivingUp() const { return stopping_ && std::chrono::steady_clock::now() >= giveUpAt_; }

void BatchSender::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping alone does not end the loop: batches go on until the queue is empty or the drain
    // time is over.
    if (queue_.empty() || GivingUp()) break;
    SendOne(lock);
    if (queue_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

void BatchSender::SendOne(std::unique_lock<std::mutex>& lock) {
  const std::string key = queue_.front().key;
  std::vector<nlohmann::json> items;
  // Only neighbours with equal keys are joined, which keeps the order: keys A, A, B, A make three
  // batches.
  while (!queue_.empty() && queue_.front().key == key && items.size() < options_.maxBatch) {
    items.push_back(std::move(queue_.front().item));
    queue_.pop_front();
  }
  inFlight_ = true;
  lock.unlock();

  const size_t count = items.size();
  Request request = build_(key, std::move(items));
  request.timeoutSec = options_.timeoutSec;
  request.connectTimeoutSec = std::min(request.connectTimeoutSec, options_.timeoutSec);
  request.maxBytes = 64 * 1024;  // the receiver's answer is not read beyond its status
  // Shared with the callback: an abandoned transfer's callback is dropped by the client, never run.
  auto reply = std::make_shared<std::optional<Response>>();
  client_->Submit(std::move(request), [reply](Response r) { *reply = std::move(r); });
  // Waits in slices of 50 ms so that the drain deadline is noticed during a slow transfer.
  while (!client_->WaitIdle(0.05))
    if (GivingUp()) break;
  client_->Poll();
  if (!*reply) {
    failed_ += count;
    spdlog::info("{}: {} items abandoned at the end", options_.name, count);
  } else if (!(*reply)->ok()) {
    failed_ += count;
    spdlog::info("{}: {} items not delivered: {}", options_.name, count, (*reply)->error);
  }

  lock.lock();
  inFlight_ = false;
}

}  // namespace pelluvia::http
