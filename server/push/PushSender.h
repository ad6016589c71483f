// Sends the reminders of the stored schedules when their time comes: once a poll interval it
// claims what is due (a lease, so several servers on one database never send the same one and a
// stopped server's claims come back), encrypts each to its subscription, signs a VAPID token for
// the push service and posts it, many at a time, from a thread of its own. The push service's
// answer settles it: delivered, tried again later (429, 5xx, no answer; its Retry-After is
// honoured), or given up; a subscription it no longer knows (404, 410) is dropped.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/CurlClient.h"
#include "push/PushSettings.h"
#include "push/VapidKey.h"
#include "storage/Store.h"

namespace pelluvia::server {

class PushSender {
 public:
  PushSender(Store& store, const VapidKey& key, const PushSettings& settings);
  // Stops claiming and gives the pushes in flight a moment to finish; the rest come back when
  // their lease ends.
  ~PushSender();
  PushSender(const PushSender&) = delete;
  PushSender& operator=(const PushSender&) = delete;

 private:
  void Run();
  size_t Claim(int64_t now, size_t room);
  void Send(const DuePush& due, int64_t now);
  void Settle(const DuePush& due, const http::Response& response);
  // Stores what became of the pushes answered since the last time, in one transaction.
  void StoreOutcomes();
  const std::string& AuthorizationFor(const std::string& origin, int64_t now);
  void Tally(int64_t now);

  Store& store_;
  const VapidKey& key_;
  const PushSettings& settings_;
  http::CurlClient client_;
  // The sender thread's own.
  size_t inFlight_ = 0;
  std::vector<PushOutcome> outcomes_;
  struct Token {
    std::string header;
    int64_t madeAt = 0;
  };
  std::map<std::string, Token> tokens_;  // by push service origin
  struct Counts {
    int64_t sent = 0, retried = 0, dropped = 0, failed = 0;
  } counts_;
  int64_t tallyAt_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pelluvia::server
