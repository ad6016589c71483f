// Items sent to one receiver by POST, in batches, from a thread of its own: a slow or dead receiver
// never holds up whoever queues them. (In the browser the page's fetch sends them, off the game's
// thread by nature: web/BrowserBatchSender.cpp.) The queue is bounded (when full, the oldest item goes), a
// batch that fails is logged and dropped, never sent again.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpClient.h"

namespace pelluvia::http {

class BatchSender {
 public:
  struct Options {
    std::string name = "sender";  // names the sender in the log
    size_t maxQueued = 100;
    size_t maxBatch = 25;
    double timeoutSec = 5;  // per request, connecting included
    double drainSec = 1;    // at the end, the time given to what is still queued
  };
  // One request for a batch: items queued one after another under the same key, oldest first.
  using BuildRequest = std::function<Request(const std::string& key, std::vector<nlohmann::json> items)>;

  BatchSender(Options options, BuildRequest build);
  // Gives what is queued up to `drainSec` to go out, then drops the rest.
  ~BatchSender();
  BatchSender(const BatchSender&) = delete;
  BatchSender& operator=(const BatchSender&) = delete;

  // Thread-safe; returns at once.
  void Enqueue(std::string key, nlohmann::json item);
  // Waits until nothing is queued or in flight; false if `timeoutSec` passed first.
  bool WaitIdle(double timeoutSec);
  // Drops what waits (the batch in flight, already on its way, goes on); the same in the browser.
  void Clear() {
    {
      std::lock_guard lock(mutex_);
      queue_.clear();
    }
    idle_.notify_all();
  }
  size_t dropped() const { return dropped_; }
  size_t failed() const { return failed_; }
  // The browser's: the batch in flight has its answer (or none came).
  void BrowserBatchDone(bool ok);

 private:
  struct Entry {
    std::string key;
    nlohmann::json item;
  };
  void Run();
  void SendOne(std::unique_lock<std::mutex>& lock);
  bool GivingUp() const;
  void SendNext();       // the browser's: the next batch, when none is in flight
  size_t sending_ = 0;   // the browser's: items in the batch in flight

  Options options_;
  BuildRequest build_;
  std::unique_ptr<Client> client_;  // outlives the thread, which is joined first
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Entry> queue_;
  bool inFlight_ = false;
  std::atomic<bool> stopping_ = false;
  std::chrono::steady_clock::time_point giveUpAt_{};
  std::atomic<size_t> dropped_ = 0;
  std::atomic<size_t> failed_ = 0;
  std::thread thread_;  // started by the first item
};

}  // namespace pelluvia::http
