/*
 * Converts between tick counts, Unix microseconds and the saved decimal text. MakeDateString packs
 * a UTC tick count and a mark into 64 bits, and ReadDateString undoes that and applies the
 * caller's zone offset. PassedSeconds expects two local values, so a stored moment goes through
 * ReadDateString first.
 */
#include "rules/DateString.h"

#include <charconv>

namespace pelluvia::rules {
namespace {

constexpr uint64_t kLocalMark = uint64_t{1} << 63;
constexpr uint64_t kTickBits = (uint64_t{1} << 62) - 1;
constexpr int64_t kWrap = int64_t{1} << 62;

bool InRange(int64_t ticks) { return ticks >= 0 && ticks <= kMaxTicks; }

std::optional<int64_t> ParseStrict(std::string_view text) {
  // from_chars takes an optional '-' and digits only: no '+', no blanks, no overflow.
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

int64_t TicksFromUnixMicros(int64_t unixMicros) { return unixMicros * 10 + kUnixEpochTicks; }

// The division truncates toward zero, so a remainder below one microsecond is lost: 19 ticks past
// the epoch give 1.
int64_t UnixMicrosFromTicks(int64_t ticks) { return (ticks - kUnixEpochTicks) / 10; }

std::string MakeDateString(int64_t utcTicks) {
  // A count of -1 becomes 2^62 - 1, which fits the 62 tick bits.
  if (utcTicks < 0) utcTicks += kWrap;
  const uint64_t bits = (static_cast<uint64_t>(utcTicks) & kTickBits) | kLocalMark;
  return std::to_string(static_cast<int64_t>(bits));
}

std::optional<int64_t> ReadDateString(std::string_view text,
                                      const std::function<int64_t(int64_t utcTicks)>& utcOffsetSecondsAt) {
  const std::optional<int64_t> value = ParseStrict(text);
  if (!value) return std::nullopt;
  const uint64_t bits = static_cast<uint64_t>(*value);
  int64_t ticks = static_cast<int64_t>(bits & kTickBits);
  // Without the mark the ticks are returned as they stand, with no offset applied.
  if ((bits & kLocalMark) == 0) {
    if (!InRange(ticks)) return std::nullopt;
    return ticks;
  }
  // Instants just before 0001-01-01 in UTC were wrapped by 2^62 when written.
  if (ticks > kWrap - kTicksPerDay) ticks -= kWrap;
  int64_t local = ticks + utcOffsetSecondsAt(ticks) * kTicksPerSecond;
  // A zone behind UTC can push the first hours below zero; one day is added, so -1 hour reads as
  // 23:00 on the first day.
  if (local < 0) local += kTicksPerDay;
  if (!InRange(local)) return std::nullopt;
  return local;
}

double PassedSeconds(int64_t nowLocalTicks, int64_t storedLocalTicks) {
  return static_cast<double>(nowLocalTicks - storedLocalTicks) / static_cast<double>(kTicksPerSecond);
}

}  // namespace pelluvia::rules
