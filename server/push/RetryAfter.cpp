/*
 * Turns a Retry-After value into a wait in seconds. All-digit values are added up directly;
 * anything else is tried as a date in three fixed layouts, each with a fresh reader from the start
 * of the text, since a failed attempt leaves its reader part-way through. Nothing is returned for
 * unreadable text, which lets PushSender fall back to its own back-off.
 */
#include "push/RetryAfter.h"

#include <array>
#include <chrono>
#include <limits>

namespace pelluvia::server {
namespace {

constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the exact characters of a date's fields from the front of `s`.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  // Moves forward only on a match, so a failed literal can be followed by another try at the same
  // place. Text shorter than the literal simply compares unequal.
  bool Literal(std::string_view text) {
    if (s_.substr(0, text.size()) != text) return false;
    s_.remove_prefix(text.size());
    return true;
  }
  // Exactly `width` digits.
  bool Digits(int width, int& out) {
    if (s_.size() < static_cast<size_t>(width)) return false;
    out = 0;
    for (int i = 0; i < width; ++i) {
      if (s_[i] < '0' || s_[i] > '9') return false;
      out = out * 10 + (s_[i] - '0');
    }
    s_.remove_prefix(static_cast<size_t>(width));
    return true;
  }
  // Takes the first name that fits the front of the text, so "Sun" also matches the start of
  // "Sunday"; the separator read next is what tells the forms apart.
  template <size_t N>
  bool OneOf(const std::array<std::string_view, N>& names, int* index = nullptr) {
    for (size_t i = 0; i < N; ++i)
      if (Literal(names[i])) {
        if (index) *index = static_cast<int>(i);
        return true;
      }
    return false;
  }
  bool Month(int& month) {
    int i = 0;
    if (!OneOf(kMonths, &i)) return false;
    month = i + 1;
    return true;
  }
  bool Time(int& h, int& m, int& s) {
    return Digits(2, h) && Literal(":") && Digits(2, m) && Literal(":") && Digits(2, s);
  }
  bool AtEnd() const { return s_.empty(); }

 private:
  std::string_view s_;
};

// Whole days since 1970 plus the time of day: 6 November 1994 08:49:37 is 9075 * 86400 + 31777 =
// 784111777. Dates such as 30 February give nothing, and second 60 counts as the first second of
// the next minute.
std::optional<int64_t> UnixSeconds(int year, int month, int day, int h, int m, int s) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // 60: a leap second is a valid time of day.
  if (!date.ok() || h > 23 || m > 59 || s > 60) return std::nullopt;
  return sys_days{date}.time_since_epoch().count() * int64_t{86400} + h * 3600 + m * 60 + s;
}

int CurrentYear(int64_t nowUnix) {
  using namespace std::chrono;
  const year_month_day today{floor<days>(sys_seconds{seconds{nowUnix}})};
  return static_cast<int>(today.year());
}

}  // namespace

// The weekday must be a known name but is not compared with the date.
std::optional<int64_t> ParseHttpDate(std::string_view text, int64_t nowUnix) {
  int day = 0, month = 0, year = 0, h = 0, m = 0, s = 0;
  {  // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
    Reader r(text);
    if (r.OneOf(kDays) && r.Literal(", ") && r.Digits(2, day) && r.Literal(" ") && r.Month(month) && r.Literal(" ") &&
        r.Digits(4, year) && r.Literal(" ") && r.Time(h, m, s) && r.Literal(" GMT") && r.AtEnd())
      return UnixSeconds(year, month, day, h, m, s);
  }
  {  // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT
    Reader r(text);
    if (r.OneOf(kLongDays) && r.Literal(", ") && r.Digits(2, day) && r.Literal("-") && r.Month(month) &&
        r.Literal("-") && r.Digits(2, year) && r.Literal(" ") && r.Time(h, m, s) && r.Literal(" GMT") && r.AtEnd()) {
      // Two digits first land in the current century and go back 100 years when that is over 50
      // years ahead. Seen from 2025, 94 becomes 2094 and then 1994, while 30 stays 2030.
      const int now = CurrentYear(nowUnix);
      year += now - now % 100;
      if (year > now + 50) year -= 100;
      return UnixSeconds(year, month, day, h, m, s);
    }
  }
  {  // asctime: Sun Nov  6 08:49:37 1994 (a one-digit day after a space)
    Reader r(text);
    if (r.OneOf(kDays) && r.Literal(" ") && r.Month(month) && r.Literal(" ") &&
        ((r.Literal(" ") && r.Digits(1, day)) || r.Digits(2, day)) && r.Literal(" ") && r.Time(h, m, s) &&
        r.Literal(" ") && r.Digits(4, year) && r.AtEnd())
      return UnixSeconds(year, month, day, h, m, s);
  }
  return std::nullopt;
}

std::optional<int64_t> RetryAfterSeconds(std::string_view value, int64_t nowUnix) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  // A sign or a decimal point fails this test, and such a value is then refused as a date too.
  if (value.find_first_not_of("0123456789") == std::string_view::npos) {
    int64_t seconds = 0;
    for (char c : value) {
      // Checked before multiplying: at or below this bound, ten times the value plus a digit of 9
      // still fits, so the sum cannot overflow.
      if (seconds > (std::numeric_limits<int64_t>::max() - 9) / 10) return std::numeric_limits<int64_t>::max();
      seconds = seconds * 10 + (c - '0');
    }
    return seconds;
  }
  const auto at = ParseHttpDate(value, nowUnix);
  if (!at) return std::nullopt;
  return *at > nowUnix ? *at - nowUnix : 0;
}

}  // namespace pelluvia::server
