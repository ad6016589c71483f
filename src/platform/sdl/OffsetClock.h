// The desktop's wall clock: the system clock moved by an offset, so a script (or --clock) can
// jump days while the time still runs on in real time.
#pragma once
#include "platform/Clock.h"

namespace pelluvia {

class OffsetClock : public IClock {
 public:
  explicit OffsetClock(std::string zone = "") : system_(std::move(zone)) {}
  int64_t NowUnixMicros() override { return system_.NowUnixMicros() + offsetMicros_; }
  int64_t UtcOffsetSecondsAt(int64_t unixSeconds) override { return system_.UtcOffsetSecondsAt(unixSeconds); }
  void Advance(double seconds) { offsetMicros_ += static_cast<int64_t>(seconds * 1e6); }
  void Set(int64_t unixMicros) { offsetMicros_ = unixMicros - system_.NowUnixMicros(); }

 private:
  SystemClock system_;
  int64_t offsetMicros_ = 0;
};

}  // namespace pelluvia
