/*
 * Answers the browser's two push requests with ready-made replies and does no sending itself. A
 * schedule passes the rate limit, then parsing and the key check, and only then reaches the store,
 * so a refused one changes nothing there. The store and settings are held by reference and must
 * outlive the service.
 */
#include "push/PushService.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "push/PushCrypto.h"
#include "push/PushRules.h"

namespace pelluvia::server {

PushService::PushService(Store& store, const VapidKey& key, const PushSettings& settings)
    : store_(store),
      settings_(settings),
      keyBody_(nlohmann::json{{"key", key.publicKeyBase64()}}.dump()),
      limiter_(settings.schedulesPerMinute, 60) {}

Reply PushService::PublicKey() const {
  Reply r;
  r.body = keyBody_;
  return r;
}

Reply PushService::Schedule(const std::string& address, std::string_view body, int64_t now) {
  // Taken before the body is parsed, so malformed requests use up the address's allowance too.
  const RateLimiter::Slot slot = limiter_.Take(address);
  if (!slot.granted) return Reply::TooMany(slot.retryAfterSeconds);
  auto schedule = ParseScheduleBody(body, now, settings_.allowLoopback);
  // A key that is not a point on the curve could never be encrypted to.
  if (!schedule || !P256PublicKey(schedule->subscription.p256dh)) return Reply::Text(400, "bad request\n");
  try {
    store_.ReplacePushSchedule(schedule->subscription, schedule->reminders, now);
  } catch (const std::exception& error) {
    // Only the host is logged, because the full endpoint is a secret of its browser.
    spdlog::error("push: the schedule for {} was not stored: {}", EndpointHost(schedule->subscription.endpoint),
                  error.what());
    return Reply::Text(503, "try again later\n");
  }
  Reply r = Reply::Text(204, "");
  return r;
}

}  // namespace pelluvia::server
