#include "push/PushSender.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "push/PeerAddress.h"
#include "push/PushMessage.h"
#include "push/PushRules.h"
#include "push/RetryAfter.h"

namespace pelluvia::server {
namespace {

constexpr size_t kMaxInFlight = 64;
// Longer than a push may take (its timeout), so a claim never runs out while its push is on the way.
constexpr int64_t kLeaseSeconds = 60;
constexpr double kPushTimeoutSec = 10;
constexpr int kMaxAttempts = 5;
constexpr int64_t kMinRetrySeconds = 1;
constexpr int64_t kMaxRetrySeconds = 3600;
constexpr int64_t kTokenLifetime = 12 * 3600;  // push services take at most a day
constexpr int64_t kTokenReuse = 3600;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

PushSender::PushSender(Store& store, const VapidKey& key, const PushSettings& settings)
    : store_(store), key_(key), settings_(settings), thread_([this] { Run(); }) {}

PushSender::~PushSender() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PushSender::Run() {
  using Clock = std::chrono::steady_clock;
  const auto interval = std::chrono::milliseconds(std::max(settings_.pollMs, 10));
  auto nextClaim = Clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    bool more = false;
    if (Clock::now() >= nextClaim && inFlight_ < kMaxInFlight) {
      const size_t room = kMaxInFlight - inFlight_;
      // Something was due: there may be more, claimed again as soon as there is room.
      more = Claim(Now(), room) > 0;
      nextClaim = Clock::now() + interval;
    }
    client_.Poll();
    StoreOutcomes();
    Tally(Now());
    lock.lock();
    if (more) nextClaim = Clock::now();
    if (inFlight_ > 0) {
      // Their answers are taken as soon as all have come, or every 20 ms.
      lock.unlock();
      client_.WaitIdle(0.02);
      lock.lock();
    } else {
      wake_.wait_until(lock, nextClaim, [this] { return stopping_; });
    }
  }
  lock.unlock();
  client_.WaitIdle(2.0);
  client_.Poll();
  StoreOutcomes();
  Tally(Now() + 60);
}

size_t PushSender::Claim(int64_t now, size_t room) {
  std::vector<DuePush> due;
  try {
    due = store_.ClaimDuePushes(now, now + kLeaseSeconds, static_cast<int>(room));
  } catch (const std::exception& error) {
    spdlog::error("push: the schedule cannot be read: {}", error.what());
    return 0;
  }
  for (const DuePush& d : due) Send(d, now);
  return due.size();
}

const std::string& PushSender::AuthorizationFor(const std::string& origin, int64_t now) {
  Token& token = tokens_[origin];
  if (token.header.empty() || now - token.madeAt >= kTokenReuse) {
    token.header = key_.Authorization(origin, now + kTokenLifetime, settings_.subject);
    token.madeAt = now;
  }
  return token.header;
}

void PushSender::Send(const DuePush& due, int64_t now) {
  const PushReminder& r = due.reminder;
  const std::string payload =
      nlohmann::json{{"title", r.title}, {"text", r.text}, {"kind", r.kind}}.dump(-1, ' ', false,
                                                                                   nlohmann::json::error_handler_t::replace);
  const std::string origin = EndpointOrigin(due.subscription.endpoint, settings_.allowLoopback);
  std::string body = origin.empty() ? std::string()
                                    : EncryptPushMessage(payload, due.subscription.p256dh, due.subscription.auth);
  const std::string& authorization = body.empty() ? std::string() : AuthorizationFor(origin, now);
  if (authorization.empty()) {
    // Stored under other rules (loopback endpoints allowed then), or keys that cannot be used.
    spdlog::warn("push: a reminder for {} cannot be sent and is dropped", EndpointHost(due.subscription.endpoint));
    ++counts_.failed;
    outcomes_.push_back({PushOutcome::Kind::kDone, due.id, due.subscriptionId});
    return;
  }
  http::Request request;
  request.url = due.subscription.endpoint;
  request.postBody = std::move(body);
  request.contentType = "application/octet-stream";
  request.headers = {"TTL: " + std::to_string(settings_.ttlSeconds), "Content-Encoding: aes128gcm",
                     "Authorization: " + authorization};
  // A newer reminder of the same kind replaces one the push service still holds for an absent browser.
  if (!r.kind.empty()) request.headers.push_back("Topic: " + r.kind);
  request.maxBytes = 4096;  // the push service's explanations; nothing is kept from them
  request.timeoutSec = kPushTimeoutSec;
  request.connectTimeoutSec = 5;
  request.followRedirects = false;
  request.protocols = settings_.allowLoopback ? "http,https" : "https";
  request.allowPeer = [allowLoopback = settings_.allowLoopback](const sockaddr* address) {
    return IsReachablePeer(address, allowLoopback);
  };
  ++inFlight_;
  client_.Submit(std::move(request), [this, due](http::Response response) {
    --inFlight_;
    Settle(due, response);
  });
}

void PushSender::Settle(const DuePush& due, const http::Response& response) {
  const long status = response.status;
  const std::string host = EndpointHost(due.subscription.endpoint);
  PushOutcome outcome{PushOutcome::Kind::kDone, due.id, due.subscriptionId};
  if (status >= 200 && status < 300) {
    ++counts_.sent;
    spdlog::debug("push: delivered to {} ({})", host, status);
  } else if (status == 404 || status == 410 || response.peerRefused) {
    outcome.kind = PushOutcome::Kind::kGone;
    ++counts_.dropped;
    spdlog::info("push: {} answered {}: the subscription is dropped", host,
                 response.peerRefused ? response.error : std::to_string(status));
  } else if ((status == 0 || status == 429 || status >= 500) && due.attempts + 1 < kMaxAttempts) {
    // The push service's own wish when it says one (a date passed: at once); our back-off otherwise.
    const auto wished = RetryAfterSeconds(response.Header("retry-after"), Now());
    const int64_t delay = std::clamp(wished.value_or(int64_t{30} << due.attempts), kMinRetrySeconds, kMaxRetrySeconds);
    outcome.kind = PushOutcome::Kind::kRetry;
    outcome.retryAt = Now() + delay;
    ++counts_.retried;
    spdlog::info("push: {} ({}): tried again in {} s", host, response.error.empty() ? std::to_string(status) : response.error,
                 delay);
  } else if (status == 0 || status == 429 || status >= 500) {
    ++counts_.failed;
    spdlog::warn("push: {} failed {} times ({}); the reminder is given up", host, kMaxAttempts, response.error);
  } else {
    // Refused for good (a bad token, a payload it will not take, a redirect): retrying cannot help.
    ++counts_.failed;
    std::string reason = response.body.substr(0, 200);
    std::replace_if(reason.begin(), reason.end(), [](char c) { return c < 0x20; }, ' ');
    spdlog::warn("push: {} refused a reminder with {}: {}", host, status, reason);
  }
  outcomes_.push_back(outcome);
}

void PushSender::StoreOutcomes() {
  if (outcomes_.empty()) return;
  try {
    store_.SettlePushes(outcomes_);
  } catch (const std::exception& error) {
    // Their leases run out and the reminders are tried again.
    spdlog::error("push: what became of {} pushes was not stored: {}", outcomes_.size(), error.what());
  }
  outcomes_.clear();
}

void PushSender::Tally(int64_t now) {
  if (now < tallyAt_) return;
  tallyAt_ = now + 60;
  if (counts_.sent + counts_.retried + counts_.dropped + counts_.failed == 0) return;
  spdlog::info("push: {} delivered, {} to try again, {} subscriptions dropped, {} given up", counts_.sent,
               counts_.retried, counts_.dropped, counts_.failed);
  counts_ = {};
}

}  // namespace pelluvia::server
