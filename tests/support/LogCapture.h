// Collects the diagnostic log lines written while it lives (added to the default logger).
#pragma once
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelluvia::testing {

class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()) {
    logger_ = spdlog::default_logger();
    previousLevel_ = logger_->level();
    logger_->set_level(spdlog::level::trace);
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() {
    auto& sinks = logger_->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    logger_->set_level(previousLevel_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(sink_->linesMutex);
    return sink_->lines;
  }
  bool Contains(const std::string& part) const {
    for (auto& l : lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Called by the sink for every line, in order; tests use it to interleave log lines with events.
  void OnLine(std::function<void(const std::string&)> f) { sink_->onLine = std::move(f); }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    std::mutex linesMutex;
    std::vector<std::string> lines;
    std::function<void(const std::string&)> onLine;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::string text(msg.payload.data(), msg.payload.size());
      {
        std::lock_guard lock(linesMutex);
        lines.push_back(text);
      }
      if (onLine) onLine(text);
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> logger_;
  spdlog::level::level_enum previousLevel_;
};

}  // namespace pelluvia::testing
