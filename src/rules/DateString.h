// How a moment is saved as text (the date string) and how elapsed seconds are computed from one.
// Pure arithmetic on tick counts (100 ns since 0001-01-01 00:00:00); the caller supplies the zone.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelluvia::rules {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// 9999-12-31 23:59:59.9999999
inline constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
// Ticks at 1970-01-01 00:00:00.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

int64_t TicksFromUnixMicros(int64_t unixMicros);
int64_t UnixMicrosFromTicks(int64_t ticks);

// The date string of a UTC instant: the local-time mark (bit 63) over the tick count, as signed
// decimal text. A negative tick count is first wrapped by 2^62.
std::string MakeDateString(int64_t utcTicks);

// Reads a date string back as LOCAL wall-clock ticks. `utcOffsetSecondsAt` gives the offset of
// local time from UTC in force at a UTC instant (in ticks). Empty when the text is not a plain
// signed 64-bit decimal integer or the moment lies outside 0 .. kMaxTicks.
std::optional<int64_t> ReadDateString(std::string_view text,
                                      const std::function<int64_t(int64_t utcTicks)>& utcOffsetSecondsAt);

// Seconds from the stored moment to now, both local wall-clock ticks; negative when the stored
// moment lies ahead (the clock was set back). Never clamped.
double PassedSeconds(int64_t nowLocalTicks, int64_t storedLocalTicks);

}  // namespace pelluvia::rules
