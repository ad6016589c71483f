/*
 * Takes one request through the rate limit, the parser, the page counter and the forwarder to an
 * empty 204.
 */
#include "Collector.h"

namespace pelluvia::server {

Collector::Collector(PageViewCounter& counter, HitForwarder& forwarder, int perMinute)
    : counter_(counter), forwarder_(forwarder), limiter_(perMinute, 60) {}

Reply Collector::Collect(const std::string& address, std::string_view body, int64_t now) {
  // Taken before parsing, so malformed requests use up the address's allowance too.
  const RateLimiter::Slot slot = limiter_.Take(address);
  if (!slot.granted) return Reply::TooMany(slot.retryAfterSeconds);
  auto batch = ParseCollectBody(body);
  if (!batch) return Reply::Text(400, "bad request\n");
  const std::string day = UtcDay(now);
  for (const std::string& page : batch->pages) counter_.Add(day, page);
  forwarder_.Forward(*batch);
  Reply r;
  r.status = 204;
  r.contentType = "text/plain; charset=utf-8";
  return r;
}

}  // namespace pelluvia::server
