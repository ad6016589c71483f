// Prints every event as one JSON object per line with "event", "frame" and "time".
#pragma once
#include <cstdio>
#include <functional>

#include "platform/Events.h"
#include "platform/Time.h"

namespace pelluvia {

class JsonEventSink : public IEventSink {
 public:
  JsonEventSink(const Time* time, std::FILE* out) : time_(time), out_(out) {}
  void Emit(const std::string& event, nlohmann::json fields) override;
  void SetTime(const Time* time) { time_ = time; }
  // Seen by tests that keep the events instead of printing them.
  std::function<void(const nlohmann::json&)> observer;

 private:
  const Time* time_;
  std::FILE* out_;
};

}  // namespace pelluvia
