// The wall clock: ISO 8601 times, zone offsets across daylight saving, and the manual clock that
// the headless back end moves with the frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/Clock.h"

namespace pelluvia {
namespace {

TEST(ParseIsoTime, ReadsUtcAndOffsetTimes) {
  struct Case {
    const char* text;
    int64_t micros;
  };
  // The offset is subtracted to reach UTC: 01:30 at -05:00 and 15:30 at +09:00 are both 06:30 UTC,
  // hence the equal values. A fraction counts by its digits, so .5 is 500000 microseconds. The
  // last two cases lie before 1970 and one second past what a signed 32-bit count holds.
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-01-01T00:00:00Z", 1704067200LL * 1000000},
      {"2024-01-01T00:00:00z", 1704067200LL * 1000000},
      {"2024-02-29T12:00:00Z", 1709208000LL * 1000000},
      {"2024-03-10T01:30:00-05:00", 1710052200LL * 1000000},
      {"2024-03-10T15:30:00+09:00", 1710052200LL * 1000000},
      {"2024-06-01T00:00:00+00:00", 1717200000LL * 1000000},
      {"2024-01-01T00:00:00.5Z", 1704067200LL * 1000000 + 500000},
      {"2024-01-01T00:00:00.123456Z", 1704067200LL * 1000000 + 123456},
      {"1969-12-31T23:59:59Z", -1000000},
      {"2038-01-19T03:14:08Z", 2147483648LL * 1000000},
  };
  for (const Case& c : cases) {
    // No case expects -42, so a parser that reports success without writing the result is caught.
    int64_t got = -42;
    EXPECT_TRUE(ParseIsoTime(c.text, got)) << c.text;
    EXPECT_EQ(got, c.micros) << c.text;
  }
}

TEST(ParseIsoTime, RefusesWhatIsNotSuchATime) {
  // Some of these would pass a lenient number scan: " 1" and "+1" are two characters wide and
  // strtol reads both as 1. 2023-02-29 is refused while 2024-02-29 is read above, so the day is
  // checked against the month and the leap year.
  for (const char* text : {
           "", "now", "2024-01-01", "2024-01-01T00:00:00",  // no zone
           "2024-01-01 00:00:00Z", "2024-01-01T00:00Z", "2024-1-01T00:00:00Z", "2024-01-01T00:00:00ZZ",
           "2024-01-01T00:00:00+0900", "2024-01-01T00:00:00+9", "2024-13-01T00:00:00Z", "2024-00-10T00:00:00Z",
           "2024-01-32T00:00:00Z", "2024-02-30T00:00:00Z", "2023-02-29T00:00:00Z", "2024-04-31T00:00:00Z",
           "2024-01-01T24:00:00Z", "2024-01-01T00:60:00Z", "2024-01-01T 1:00:00Z", "2024-01-01T+1:00:00Z",
           "2024-01-01T00:00:00+24:00", "2024-01-01T00:00:00+09:60", "2024-01-01T00:00:00.Z", "x2024-01-01T00:00:00Z",
       }) {
    int64_t got = 7;
    EXPECT_FALSE(ParseIsoTime(text, got)) << '"' << text << '"';
    EXPECT_EQ(got, 7) << "left untouched: " << text;
  }
}

// Gives whole seconds, as OffsetAt takes them. The division is exact because the times used here
// have no fraction.
int64_t At(const char* iso) {
  int64_t micros = 0;
  EXPECT_TRUE(ParseIsoTime(iso, micros)) << iso;
  return micros / 1000000;
}

TEST(ZoneRules, NewYorkOffsetsFollowDaylightSavingToTheSecond) {
  ZoneRules ny("America/New_York");
  struct Case {
    const char* utc;
    int64_t offset;
  };
  // The pairs lie one second apart on either side of a switch. The question is put in UTC, so even
  // the hour that local clocks show twice in November has one answer.
  const Case cases[] = {
      {"2024-01-15T12:00:00Z", -5 * 3600},
      {"2024-03-10T06:59:59Z", -5 * 3600},  // 01:59:59 EST
      {"2024-03-10T07:00:00Z", -4 * 3600},  // 03:00:00 EDT
      {"2024-07-04T16:00:00Z", -4 * 3600},
      {"2024-11-03T05:59:59Z", -4 * 3600},  // 01:59:59 EDT
      {"2024-11-03T06:00:00Z", -5 * 3600},  // 01:00:00 EST, the hour again
      {"2007-03-11T07:00:00Z", -4 * 3600},  // the rules since 2007
      {"2006-03-12T12:00:00Z", -5 * 3600},  // before: April
  };
  for (const Case& c : cases) EXPECT_EQ(ny.OffsetAt(At(c.utc)), c.offset) << c.utc;
}

TEST(ZoneRules, SeveralZonesInTurnEachKeepTheirOwnRules) {
  ZoneRules ny("America/New_York"), tokyo("Asia/Tokyo"), utc("UTC"), kolkata("Asia/Kolkata");
  int64_t summer = At("2024-07-01T00:00:00Z"), winter = At("2024-01-01T00:00:00Z");
  // The zones are interleaved and asked again in later rounds, so a rule left over from the zone
  // asked before would give a wrong offset.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(ny.OffsetAt(summer), -4 * 3600);
    EXPECT_EQ(tokyo.OffsetAt(summer), 9 * 3600);
    EXPECT_EQ(ny.OffsetAt(winter), -5 * 3600);
    EXPECT_EQ(utc.OffsetAt(winter), 0);
    EXPECT_EQ(kolkata.OffsetAt(winter), 5 * 3600 + 1800);
  }
  // The clock is set in microseconds but asked in seconds, hence the factor here and none below.
  ManualClock clock(summer * 1000000, "America/New_York");
  EXPECT_EQ(clock.UtcOffsetSecondsAt(summer), -4 * 3600);
}

// TZ as the process was started with, read from what the kernel kept of its environment.
std::optional<std::string> TzAtStart() {
  std::ifstream in("/proc/self/environ", std::ios::binary);
  // Entries in this file end in a NUL byte, which is therefore the separator. An unset TZ comes
  // back as nullopt and stays distinct from one set to an empty text.
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry.rfind("TZ=", 0) == 0) return entry.substr(3);
  return std::nullopt;
}

TEST(ZoneRules, TheSystemZoneIsTheProcessesOwnEvenAfterAnotherZoneWasAsked) {
  // Tokyo is asked first so that a TZ changed for its sake, and not put back by the time the
  // system zone has been asked, would be seen below.
  ZoneRules("Asia/Tokyo").OffsetAt(0);
  ZoneRules system;
  system.OffsetAt(0);
  const char* now = std::getenv("TZ");
  std::optional<std::string> start = TzAtStart();
  EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, start);
}

TEST(ManualClock, FramesOfOneSixtiethAddUpToWholeSecondsWithoutDrift) {
  ManualClock clock(1000);
  // A frame is 16666.67 microseconds. Rounding each to 16667 would put the clock 72000
  // microseconds ahead after these 216000 frames, so the fraction has to be carried from frame to
  // frame.
  for (int i = 0; i < 60 * 3600; ++i) clock.Advance(1.0 / 60.0);
  EXPECT_EQ(clock.NowUnixMicros(), 1000 + 3600LL * 1000000);
  clock.Advance(-0.5);
  EXPECT_EQ(clock.NowUnixMicros(), 1000 + 3600LL * 1000000 - 500000);
  clock.Set(5);
  clock.Advance(86400);
  EXPECT_EQ(clock.NowUnixMicros(), 5 + 86400LL * 1000000);
}

}  // namespace
}  // namespace pelluvia
