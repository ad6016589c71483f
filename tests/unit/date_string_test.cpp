// The date string and the passed-seconds rule as tables of cases.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rules/DateString.h"

namespace pelluvia::rules {
namespace {

// Zone offsets in these tests are in seconds, while stored moments are in ticks of 100 ns, so each
// offset is multiplied by kTicksPerSecond before it is added to ticks.
constexpr int64_t kHour = 3600;
constexpr int64_t k2024Jan1Utc = 638'396'640'000'000'000;  // 2024-01-01 00:00:00 UTC
// 2^62 plays two parts below: it is the amount added to ticks before year one, and, as bit 62 on
// its own, the UTC mark.
constexpr int64_t kWrap = int64_t{1} << 62;

// Stands in for a device's time zone: the callback ignores the UTC ticks it is given and returns
// the same offset for every instant.
auto FixedOffset(int64_t seconds) {
  return [seconds](int64_t) { return seconds; };
}

TEST(DateString, TicksFromUnixTime) {
  EXPECT_EQ(TicksFromUnixMicros(0), kUnixEpochTicks);
  EXPECT_EQ(TicksFromUnixMicros(1'704'067'200'000'000), k2024Jan1Utc);
  EXPECT_EQ(UnixMicrosFromTicks(k2024Jan1Utc), 1'704'067'200'000'000);
  // One microsecond is ten ticks, so a whole number of microseconds survives the round trip
  // exactly.
  EXPECT_EQ(UnixMicrosFromTicks(TicksFromUnixMicros(123'456'789)), 123'456'789);
}

// The text is the ticks with bit 63 set, printed as a signed number, so it comes out negative. For
// 2024-01-01, 638396640000000000 - 2^63 = -8584975396854775808; zero ticks give -2^63 itself.
TEST(DateString, WritesTheLocalMarkOverUtcTicks) {
  struct Case {
    int64_t utcTicks;
    std::string text;
  };
  const Case cases[] = {
      {k2024Jan1Utc, "-8584975396854775808"},
      {0, "-9223372036854775808"},
      {kMaxTicks, std::to_string(static_cast<int64_t>(static_cast<uint64_t>(kMaxTicks) | (uint64_t{1} << 63)))},
      // Before 0001-01-01 UTC (a zone east of Greenwich on the first day): wrapped by 2^62.
      {-kTicksPerSecond, std::to_string(static_cast<int64_t>(static_cast<uint64_t>(kWrap - kTicksPerSecond) |
                                                              (uint64_t{1} << 63)))},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeDateString(c.utcTicks), c.text) << c.utcTicks;
}

TEST(DateString, ReadsBackAsLocalWallClock) {
  struct Case {
    const char* what;
    std::string text;
    int64_t offsetSeconds;
    // Expected local ticks; nullopt means that the text must be refused.
    std::optional<int64_t> local;
  };
  const std::string jan1 = MakeDateString(k2024Jan1Utc);
  const std::string beforeYearOne = MakeDateString(-kTicksPerSecond);
  // The wrapped text stands for one second before year one. With +9 h it becomes 32400 - 1 = 32399
  // s, which is in range. With offset 0 it stays at -1 s, so a day is added and 86399 s comes
  // back. At the upper end there is no such correction: kMaxTicks plus one hour is refused.
  const Case cases[] = {
      {"UTC device", jan1, 0, k2024Jan1Utc},
      {"Tokyo device", jan1, 9 * kHour, k2024Jan1Utc + 9 * kHour * kTicksPerSecond},
      {"New York device", jan1, -5 * kHour, k2024Jan1Utc - 5 * kHour * kTicksPerSecond},
      {"wrapped, east", beforeYearOne, 9 * kHour, (9 * kHour - 1) * kTicksPerSecond},
      {"wrapped, local still negative: one day added", beforeYearOne, 0, kTicksPerDay - kTicksPerSecond},
      {"local past the last moment", MakeDateString(kMaxTicks), kHour, std::nullopt},
      {"last moment", MakeDateString(kMaxTicks), 0, kMaxTicks},
      // Bit 63 clear: taken as is, whatever the zone; bit 62 does not change the ticks.
      {"unmarked", "638396640000000000", 9 * kHour, k2024Jan1Utc},
      {"UTC mark", std::to_string(k2024Jan1Utc + kWrap), 9 * kHour, k2024Jan1Utc},
      {"unmarked zero", "0", 9 * kHour, 0},
      {"unmarked past the range", std::to_string(kMaxTicks + 1), 0, std::nullopt},
      {"unmarked largest", "9223372036854775807", 0, std::nullopt},
      {"negative zero", "-0", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDateString(c.text, FixedOffset(c.offsetSeconds)), c.local) << c.what;
}

TEST(DateString, RejectsTextThatIsNotAPlainInteger) {
  // The last row is about range: 2^63 is one too large for a signed 64-bit number, -2^63 - 1 is
  // one too small, and the twenty nines do not fit in an unsigned one either.
  const char* texts[] = {"",      "-",         "+123",  " 123",     "123 ",     "12a3",
                         "1.5",   "0x10",      "1e9",   "--1",      "\xef\xbc\x91",  // full-width 1
                         "9223372036854775808", "-9223372036854775809", "99999999999999999999"};
  for (const char* text : texts) EXPECT_EQ(ReadDateString(text, FixedOffset(0)), std::nullopt) << text;
}

TEST(DateString, ReadsTheZoneAtTheStoredInstant) {
  // Summer time (+1 h) from 2024-03-31 01:00 UTC on.
  const int64_t change = k2024Jan1Utc + 90 * kTicksPerDay;
  // The zone compares plain UTC ticks. A value still carrying bit 63 would be negative, fall below
  // the change and wrongly get offset 0.
  auto zone = [change](int64_t utcTicks) { return utcTicks >= change ? kHour : int64_t{0}; };
  const int64_t before = change - kHour * kTicksPerSecond;
  const int64_t after = change + kHour * kTicksPerSecond;
  // An hour before the change the offset is 0, so local and UTC ticks agree; an hour after it,
  // local time is one hour ahead of UTC.
  EXPECT_EQ(ReadDateString(MakeDateString(before), zone), before);
  EXPECT_EQ(ReadDateString(MakeDateString(after), zone), after + kHour * kTicksPerSecond);
}

TEST(PassedSeconds, LocalDifferenceInSeconds) {
  // Dereferencing the optional is valid here because these moments, shifted by nine hours, stay
  // well inside the range.
  const auto read = [](int64_t utcTicks) { return *ReadDateString(MakeDateString(utcTicks), FixedOffset(9 * kHour)); };
  const int64_t jan1 = read(k2024Jan1Utc);
  const int64_t jan2 = read(k2024Jan1Utc + kTicksPerDay);
  struct Case {
    const char* what;
    int64_t now;
    int64_t stored;
    double seconds;
  };
  // The difference is signed and keeps fractions: a clock set back gives -3600, and half a second
  // of ticks gives 0.5. The nine-hour offset is in both operands and cancels out.
  const Case cases[] = {
      {"one day", jan2, jan1, 86'400.0},
      {"same moment", jan1, jan1, 0.0},
      {"clock set back an hour", jan1 - kHour * kTicksPerSecond, jan1, -3'600.0},
      {"half a second", jan1 + kTicksPerSecond / 2, jan1, 0.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PassedSeconds(c.now, c.stored), c.seconds) << c.what;
}

TEST(PassedSeconds, SummerTimeBetweenTheMomentsAddsTheOffsetDifference) {
  const int64_t change = k2024Jan1Utc + 90 * kTicksPerDay;
  auto zone = [change](int64_t utcTicks) { return utcTicks >= change ? kHour : int64_t{0}; };
  const int64_t storedUtc = change - kTicksPerDay;
  const int64_t nowUtc = change + kTicksPerDay;
  const int64_t stored = *ReadDateString(MakeDateString(storedUtc), zone);
  // The current moment is made local directly, without going through text. The two moments are
  // 172800 s apart in UTC, but only the later one has the extra hour, so the result is 176400 s.
  const int64_t now = nowUtc + zone(nowUtc) * kTicksPerSecond;
  EXPECT_DOUBLE_EQ(PassedSeconds(now, stored), 2 * 86'400.0 + 3'600.0);
}

}  // namespace
}  // namespace pelluvia::rules
