/*
 * Reads the wall clock, finds a zone's offset from UTC at a given moment, and parses ISO time
 * text, with times counted from 1970. The offset comes from the C library, which holds one zone
 * per process, so OffsetAt switches TZ under a lock and remembers the zone in force. The parser
 * does its own calendar arithmetic and does not depend on TZ.
 */
#include "platform/Clock.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

namespace pelluvia {

#ifndef __EMSCRIPTEN__  // the browser's rules come from its own zone data (web/BrowserZone.cpp)
int64_t ZoneRules::OffsetAt(int64_t unixSeconds) const {
  // localtime_r reads the zone from TZ; switch it only when a different zone is asked for. The
  // process's own TZ is read before the first switch, so the system zone can be put back.
  static std::mutex mu;
  std::lock_guard lock(mu);
  static const std::optional<std::string> original = [] {
    const char* tz = std::getenv("TZ");
    return tz ? std::optional<std::string>(tz) : std::nullopt;
  }();
  // Differs from the empty name of the system zone, so the first call sets up the zone even for
  // that one.
  static std::string current = "\x01";
  if (current != zone_) {
    if (!zone_.empty()) setenv("TZ", zone_.c_str(), 1);
    else if (original) setenv("TZ", original->c_str(), 1);
    else unsetenv("TZ");
    // Needed after changing TZ, since localtime_r need not reread the variable itself.
    tzset();
    current = zone_;
  }
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}
#endif

int64_t SystemClock::NowUnixMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years run from March here, putting the leap day last; January and February count to the year
  // before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: 0 for 1 March, 31 for 1 April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant makes 1 January 1970 day 0: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

bool ParseIsoTime(const std::string& text, int64_t& unixMicros) {
  size_t i = 0;
  // Exactly `width` digits at the cursor, in [lo, hi].
  auto number = [&](int width, int lo, int hi, int& out) {
    if (i + width > text.size()) return false;
    out = 0;
    for (int k = 0; k < width; ++k, ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      out = out * 10 + (text[i] - '0');
    }
    return out >= lo && out <= hi;
  };
  // The cursor moves only on a match, so a failed try can be followed by another.
  auto literal = [&](char c) { return i < text.size() && text[i] == c && ++i; };
  int y, mo, d, h, mi, s;
  if (!number(4, 0, 9999, y) || !literal('-') || !number(2, 1, 12, mo) || !literal('-') || !number(2, 1, 31, d) ||
      !literal('T') || !number(2, 0, 23, h) || !literal(':') || !number(2, 0, 59, mi) || !literal(':') ||
      !number(2, 0, 60, s))
    return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // 29 February passes in 2000 but not in 1900.
  if (d > kDays[mo - 1] + (mo == 2 && leap)) return false;
  int64_t micros = 0;
  if (literal('.')) {
    size_t first = i;
    // ".5" gives 500000. After six digits the scale is 0, so further digits are accepted but add
    // nothing.
    for (int64_t scale = 100000; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      micros += (text[i] - '0') * scale;
      scale /= 10;
    }
    if (i == first) return false;
  }
  int64_t offset = 0;
  if (!literal('Z') && !literal('z')) {
    if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
    const int sign = text[i++] == '-' ? -1 : 1;
    int oh, om;
    if (!number(2, 0, 23, oh) || !literal(':') || !number(2, 0, 59, om)) return false;
    offset = sign * (oh * 3600 + om * 60);
  }
  if (i != text.size()) return false;
  // Local time minus its offset is UTC: 09:00:00+09:00 becomes midnight. A second of 60 runs into
  // the next minute.
  int64_t secs = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offset;
  unixMicros = secs * 1000000 + micros;
  return true;
}

}  // namespace pelluvia
