// With --verbose the diagnostic log's lines also reach the driver's output as "log" events.
#pragma once
#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>

#include "platform/Events.h"

namespace pelluvia {

class LogEventSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit LogEventSink(IEventSink* events) : events_(events) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override {}

 private:
  IEventSink* events_;
};

// Adds a LogEventSink to the default logger for as long as it lives.
class LogEvents {
 public:
  explicit LogEvents(IEventSink* events);
  ~LogEvents();
  LogEvents(const LogEvents&) = delete;
  LogEvents& operator=(const LogEvents&) = delete;

 private:
  std::shared_ptr<LogEventSink> sink_;
};

}  // namespace pelluvia
