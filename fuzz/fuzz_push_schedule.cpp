// Any bytes as a reminder schedule posted by a browser, and as a push endpoint and a base64url
// text: the checks return without a crash, a leak or undefined behaviour; an accepted schedule
// holds only what the rules allow (an endpoint with an origin, keys of their sizes, at most 32
// reminders within their limits); base64url that decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "push/Base64Url.h"
#include "push/PushRules.h"

using namespace pelluvia::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr int64_t kNow = 1'750'000'000;
  for (bool allowHttp : {false, true}) {
    const std::string origin = EndpointOrigin(text, allowHttp);
    if (!origin.empty() && (origin.rfind("https://", 0) != 0 && !(allowHttp && origin.rfind("http://", 0) == 0)))
      std::abort();
    auto schedule = ParseScheduleBody(text, kNow, allowHttp);
    if (!schedule) continue;
    if (EndpointOrigin(schedule->subscription.endpoint, allowHttp).empty()) std::abort();
    if (schedule->subscription.p256dh.size() != 65 || schedule->subscription.auth.size() != 16) std::abort();
    if (schedule->reminders.size() > kMaxReminders) std::abort();
    for (const auto& r : schedule->reminders) {
      if (r.text.empty() || r.text.size() > kMaxReminderTextBytes || r.title.size() > kMaxReminderTitleBytes ||
          r.kind.size() > kMaxReminderKindBytes)
        std::abort();
      if (r.at < kNow - kMaxReminderPastSeconds || r.at > kNow + kMaxReminderAheadSeconds) std::abort();
    }
  }
  if (auto bytes = Base64UrlDecode(text)) {
    if (Base64UrlDecode(Base64UrlEncode(*bytes)) != bytes) std::abort();
  }
  return 0;
}
