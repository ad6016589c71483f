// The diagnostic log: developer lines at normal and error level, never shown to the player.
#pragma once
#include <spdlog/spdlog.h>

#include <string>

namespace pelluvia {

// Level: "trace".."off"; file: empty for standard error.
void ConfigureLog(const std::string& level, const std::string& file, bool quietStderr);

namespace Log {
template <class... A>
void Info(spdlog::format_string_t<A...> fmt, A&&... args) {
  spdlog::info(fmt, std::forward<A>(args)...);
}
template <class... A>
void Error(spdlog::format_string_t<A...> fmt, A&&... args) {
  spdlog::error(fmt, std::forward<A>(args)...);
}
}  // namespace Log

}  // namespace pelluvia
