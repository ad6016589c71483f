/*
 * Turns a request's details into one escaped line and queues it for a background thread that
 * prints it to standard output. StartAccessLog fills the logger pointer that Logger() holds for
 * the whole process, and WriteAccessLine reads it, so the start has to come first. Until then
 * lines are dropped without an error.
 */
#include "AccessLog.h"

#include <spdlog/async.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace pelluvia::server {
namespace {

constexpr size_t kMaxField = 128;

// The cap is tested before each byte is added, so an escape begun at 127 characters ends at 131
// and the dots make it 134. A newline comes out as \x0a.
std::string Clean(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (out.size() >= kMaxField) {
      out += "...";
      break;
    }
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::shared_ptr<spdlog::logger>& Logger() {
  static std::shared_ptr<spdlog::logger> logger;
  return logger;
}

}  // namespace

void StartAccessLog() {
  // A single worker prints the lines in the order they were queued, from a queue of 16384 entries.
  spdlog::init_thread_pool(16384, 1);
  Logger() = spdlog::create_async<spdlog::sinks::stdout_sink_mt>("access");
  Logger()->set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %v", spdlog::pattern_time_type::utc);
}

void WriteAccessLine(const std::string& address, const std::string& method, const std::string& path,
                     const httplib::Params* params, int status, size_t bytes, double ms) {
  if (!Logger()) return;
  std::string query;
  if (params) {
    for (const auto& [key, value] : *params) {
      query += query.empty() ? "" : "&";
      query += Clean(key) + "=" + Clean(value);
    }
  }
  Logger()->info("access remote={} method={} path=\"{}\" query=\"{}\" status={} bytes={} ms={:.3f}", Clean(address),
                 Clean(method), Clean(path), query, status, bytes, ms);
}

}  // namespace pelluvia::server
