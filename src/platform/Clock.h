// The wall clock: UTC now, and the UTC offset in force at any UTC instant.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

namespace pelluvia {

class IClock {
 public:
  virtual ~IClock() = default;
  virtual int64_t NowUnixMicros() = 0;
  // Offset of local time from UTC, in seconds, in force at the given UTC instant.
  virtual int64_t UtcOffsetSecondsAt(int64_t unixSeconds) = 0;
};

// Time-zone rules of an IANA zone (empty: the process's own), read from the system's zone files.
class ZoneRules {
 public:
  explicit ZoneRules(std::string zone = "") : zone_(std::move(zone)) {}
  int64_t OffsetAt(int64_t unixSeconds) const;
  const std::string& zone() const { return zone_; }

 private:
  std::string zone_;
};

class SystemClock : public IClock {
 public:
  explicit SystemClock(std::string zone = "") : rules_(std::move(zone)) {}
  int64_t NowUnixMicros() override;
  int64_t UtcOffsetSecondsAt(int64_t unixSeconds) override { return rules_.OffsetAt(unixSeconds); }

 private:
  ZoneRules rules_;
};

// A clock that moves only when told: the headless back end advances it with the frames.
class ManualClock : public IClock {
 public:
  ManualClock(int64_t startUnixMicros, std::string zone = "") : now_(startUnixMicros), rules_(std::move(zone)) {}
  int64_t NowUnixMicros() override { return now_; }
  int64_t UtcOffsetSecondsAt(int64_t unixSeconds) override { return rules_.OffsetAt(unixSeconds); }
  void Set(int64_t unixMicros) {
    now_ = unixMicros;
    carry_ = 0;
  }
  // A frame of 1/60 s is no whole number of microseconds: the remainder is carried, so that
  // 60 frames make exactly one second and an hour of frames does not fall behind.
  void Advance(double seconds) {
    double micros = seconds * 1e6 + carry_;
    double whole = std::round(micros);
    now_ += static_cast<int64_t>(whole);
    carry_ = micros - whole;
  }

 private:
  int64_t now_;
  double carry_ = 0;
  ZoneRules rules_;
};

// The moments the game's date strings can hold and read back in any zone: 0001-01-01T00:00:00Z to
// 9999-12-30T23:59:59.999999Z (a day short of the last one, for zones ahead of UTC). A clock that
// is set or moved is kept inside.
inline constexpr int64_t kEarliestUnixMicros = -62'135'596'800LL * 1'000'000;
inline constexpr int64_t kLatestUnixMicros = 253'402'214'400LL * 1'000'000 - 1;
inline bool InClockRange(int64_t unixMicros) {
  return unixMicros >= kEarliestUnixMicros && unixMicros <= kLatestUnixMicros;
}
// `unixMicros` moved by `seconds`, when that stays in range (and the step is a number at all).
inline bool MoveInClockRange(int64_t unixMicros, double seconds, int64_t& moved) {
  const double to = static_cast<double>(unixMicros) + seconds * 1e6;
  if (!std::isfinite(to) || to < static_cast<double>(kEarliestUnixMicros) || to > static_cast<double>(kLatestUnixMicros))
    return false;
  moved = static_cast<int64_t>(std::llround(to));
  return InClockRange(moved);
}

// Parses ISO 8601 with "Z" or an offset ("2024-01-01T00:00:00Z", "2024-03-10T01:30:00-05:00",
// fractional seconds allowed). Returns false when the text is not such a time.
bool ParseIsoTime(const std::string& text, int64_t& unixMicros);

}  // namespace pelluvia
