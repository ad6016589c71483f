/*
 * Splits a listen address at its last colon, so "[::1]:8080" gives host ::1 and port 8080; host
 * and port are written only once the whole text has passed.
 */
#include "ServerConfig.h"

#include <charconv>

namespace pelluvia::server {

bool ParseListen(const std::string& text, std::string& host, int& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string h = text.substr(0, colon);
  const std::string p = text.substr(colon + 1);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  int value = -1;
  auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
  if (p.empty() || ec != std::errc() || ptr != p.data() + p.size() || value < 0 || value > 65535) return false;
  // ":8765" listens on every IPv4 address.
  host = h.empty() ? "0.0.0.0" : h;
  port = value;
  return true;
}

}  // namespace pelluvia::server
