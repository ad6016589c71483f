// The wall clock: UTC now, and the UTC offset in force at any UTC instant.
#pragma once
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
  void Set(int64_t unixMicros) { now_ = unixMicros; }
  void Advance(double seconds) { now_ += static_cast<int64_t>(seconds * 1e6); }

 private:
  int64_t now_;
  ZoneRules rules_;
};

// Parses ISO 8601 with "Z" or an offset ("2024-01-01T00:00:00Z", "2024-03-10T01:30:00-05:00",
// fractional seconds allowed). Returns false when the text is not such a time.
bool ParseIsoTime(const std::string& text, int64_t& unixMicros);

}  // namespace pelluvia
