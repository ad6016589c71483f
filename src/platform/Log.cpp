/*
 * Builds one spdlog logger from an optional file and standard error, and installs it as the
 * default that the Log helpers write to.
 */
#include "platform/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace pelluvia {

void ConfigureLog(const std::string& level, const std::string& file, bool quietStderr) {
  std::vector<spdlog::sink_ptr> sinks;
  if (!file.empty()) {
    try {
      // Appends to an existing file; if it cannot be opened, logging continues on standard error
      // alone.
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file, false));
    } catch (const spdlog::spdlog_ex&) {
    }
  }
  auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  // Limits this sink only; the file still gets whatever the logger's level lets through.
  if (quietStderr) err->set_level(spdlog::level::err);
  sinks.push_back(err);
  auto logger = std::make_shared<spdlog::logger>("pelluvia", sinks.begin(), sinks.end());
  logger->set_level(spdlog::level::from_str(level));
  logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
  spdlog::set_default_logger(logger);
}

}  // namespace pelluvia
