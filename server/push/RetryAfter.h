// A push service's Retry-After: delta-seconds or an HTTP-date (the IMF-fixdate form, and the
// obsolete RFC 850 and asctime forms a receiver must still read).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelluvia::server {

// Seconds from `nowUnix` until a retry is welcome: 0 for a date already past, nothing when the
// value is absent or not one of the forms. Huge values saturate; the caller bounds them.
std::optional<int64_t> RetryAfterSeconds(std::string_view value, int64_t nowUnix);

// The moment an HTTP-date names, in Unix seconds; nothing when it is not one. Two-digit years
// (RFC 850) are the most recent past year ending so, as seen from `nowUnix`.
std::optional<int64_t> ParseHttpDate(std::string_view text, int64_t nowUnix);

}  // namespace pelluvia::server
