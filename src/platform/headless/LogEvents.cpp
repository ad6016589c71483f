/*
 * Forwards spdlog lines to the event sink while a LogEvents object lives.
 */
#include "platform/headless/LogEvents.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace pelluvia {

void LogEventSink::sink_it_(const spdlog::details::log_msg& msg) {
  auto level = spdlog::level::to_string_view(msg.level);
  // Level and payload are views without a terminating zero, so they are copied by length.
  events_->Emit("log", {{"level", std::string(level.data(), level.size())},
                        {"text", std::string(msg.payload.data(), msg.payload.size())}});
}

LogEvents::LogEvents(IEventSink* events) : sink_(std::make_shared<LogEventSink>(events)) {
  spdlog::default_logger()->sinks().push_back(sink_);
}

LogEvents::~LogEvents() {
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

}  // namespace pelluvia
