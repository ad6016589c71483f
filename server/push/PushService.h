// The browser game's side of Web Push: the server's public key, and the schedule each browser
// hands over when the game goes to the background (replacing its earlier one; an empty list when
// it comes back). Schedules are checked, limited per client address, and kept in the store, where
// the PushSender finds them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "RateLimiter.h"
#include "Reply.h"
#include "push/PushSettings.h"
#include "push/VapidKey.h"
#include "storage/Store.h"

namespace pelluvia::server {

class PushService {
 public:
  PushService(Store& store, const VapidKey& key, const PushSettings& settings);
  // {"key": the application-server public key, base64url}
  Reply PublicKey() const;
  Reply Schedule(const std::string& address, std::string_view body, int64_t now);

 private:
  Store& store_;
  const PushSettings& settings_;
  std::string keyBody_;
  RateLimiter limiter_;
};

}  // namespace pelluvia::server
