// What POST /push/schedule accepts: a push subscription as the browser gives it
// (PushSubscription.toJSON()) and the game's reminders, checked field by field against the forms
// the game sends. The endpoint is an address from outside: it must be https (http too only when
// the operator allows loopback endpoints, for tests) with a plain host and nothing the push service
// would not give.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Store.h"

namespace pelluvia::server {

inline constexpr size_t kMaxScheduleBodyBytes = 32 * 1024;
inline constexpr size_t kMaxReminders = 32;  // the game schedules 16 at most
inline constexpr size_t kMaxEndpointBytes = 2048;
inline constexpr size_t kMaxReminderTitleBytes = 128;
inline constexpr size_t kMaxReminderTextBytes = 1024;
inline constexpr size_t kMaxReminderKindBytes = 32;
// How far from the server's clock a reminder's time may be: a little in the past (a clock behind,
// a schedule sent late), the game's longest reminders (ten weeks) and more ahead.
inline constexpr int64_t kMaxReminderPastSeconds = 7 * 86'400;
inline constexpr int64_t kMaxReminderAheadSeconds = 400 * 86'400;

struct PushSchedule {
  PushSubscription subscription;  // keys decoded to their raw bytes
  std::vector<PushReminder> reminders;
};

// Nullopt when the body is not such a request. The public key's point is checked by the caller.
std::optional<PushSchedule> ParseScheduleBody(std::string_view body, int64_t now, bool allowHttp);

// The origin a push's token names for `endpoint` ("https://host[:port]", the default port left
// out, the host in lower case); empty when it is not an endpoint the rules above take.
std::string EndpointOrigin(std::string_view endpoint, bool allowHttp);
// The host alone, for the log (the rest of an endpoint is a secret of its browser).
std::string EndpointHost(std::string_view endpoint);

}  // namespace pelluvia::server
