// A push service on loopback, for the server's pushes: it holds subscriptions whose private keys
// it knows, decrypts every push it is sent with them, checks each VAPID token's signature, and
// keeps what arrived. Each subscription can be told what to answer.
#pragma once
#include <httplib.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "PushReceiver.h"

namespace pelluvia::servertest {

class FakePushService {
 public:
  FakePushService();
  ~FakePushService();

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  // A new subscription, as PushSubscription.toJSON() gives it.
  nlohmann::json Subscribe(const std::string& id);
  // The statuses its next pushes are answered with, in order (then 201); a 429 says Retry-After
  // (seconds).
  void Answer(const std::string& id, std::vector<int> statuses, int retryAfterSeconds = 1);
  // The same with the Retry-After header as given (an HTTP-date, say).
  void Answer(const std::string& id, std::vector<int> statuses, std::string retryAfter);

  struct Push {
    std::string id;
    nlohmann::json payload;  // null when it could not be decrypted
    int64_t receivedAt = 0;  // Unix seconds
    std::string topic, ttl;
    nlohmann::json claims;  // of the VAPID token
    std::string publicKey;  // the token's k=
    std::string problem;    // empty when the push was sound in every way checked
    int status = 0;         // what it was answered
  };
  std::vector<Push> pushes() const;
  std::vector<Push> pushesTo(const std::string& id) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, std::unique_ptr<BrowserKeys>> browsers_;
  std::map<std::string, std::deque<int>> answers_;
  std::map<std::string, std::string> retryAfter_;
  std::vector<Push> pushes_;
};

}  // namespace pelluvia::servertest
