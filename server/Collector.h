// The page-view collector behind POST /mp/collect: each request is checked, limited per client
// address, counted per page and day, and forwarded when forwarding is configured.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "HitForwarder.h"
#include "PageViewCounter.h"
#include "RateLimiter.h"
#include "Reply.h"

namespace pelluvia::server {

class Collector {
 public:
  // `perMinute` requests per client address (0: no limit).
  Collector(PageViewCounter& counter, HitForwarder& forwarder, int perMinute);
  Reply Collect(const std::string& address, std::string_view body, int64_t now);

 private:
  PageViewCounter& counter_;
  HitForwarder& forwarder_;
  RateLimiter limiter_;
};

}  // namespace pelluvia::server
