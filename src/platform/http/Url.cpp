/*
 * Splits an http or https address into its parts, puts the parts back together as text, and joins
 * a Location value to the address it came from. SplitUrl works from the front, narrowing views of
 * the text, and gives null at the first part that does not fit. ResolveLocation only joins text
 * and checks nothing beyond the scheme's form, so its result has to pass through SplitUrl to
 * become a Url.
 */
#include "platform/http/Url.h"

#include <algorithm>
#include <cctype>

namespace pelluvia::http {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A request line or header must never be split or extended by what an address holds.
bool Printable(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    // The unsigned value lets bytes from 0x80 up pass, while space, CR, LF and DEL fail.
    return u > 0x20 && u != 0x7f;
  });
}

// Only the form before the first colon counts: "localhost:80" has the scheme "localhost", while
// "a/b:c" has none because of the slash.
bool HasScheme(std::string_view s) {
  size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.begin() + colon, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace

std::string Url::Authority(bool withDefaultPort) const {
  // In a host from SplitUrl a colon can only mean an IPv6 literal, since other hosts end at their
  // first colon.
  std::string out = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (withDefaultPort || !DefaultPort()) out += ":" + std::to_string(port);
  return out;
}

std::string Url::ToString() const { return scheme + "://" + Authority() + target; }

std::optional<Url> SplitUrl(std::string_view text, std::string* schemeOut) {
  if (!HasScheme(text)) return std::nullopt;
  Url url;
  size_t colon = text.find(':');
  url.scheme = Lower(text.substr(0, colon));
  if (schemeOut) *schemeOut = url.scheme;
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  std::string_view rest = text.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  // The fragment goes before the Printable check, so a space inside it does not reject the
  // address.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (!Printable(rest)) return std::nullopt;
  size_t end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // Searched in the authority only; an '@' in the path or query is allowed.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view portText;
  if (authority.starts_with("[")) {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    url.host = Lower(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(":")) return std::nullopt;
    if (!after.empty()) portText = after.substr(1);
    if (url.host.find_first_not_of("0123456789abcdef:.") != std::string::npos) return std::nullopt;
  } else {
    size_t c = authority.find(':');
    url.host = Lower(authority.substr(0, c));
    if (c != std::string_view::npos) portText = authority.substr(c + 1);
  }
  if (url.host.empty()) return std::nullopt;
  url.port = url.scheme == "https" ? 443 : 80;
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit)) return std::nullopt;
    url.port = std::stoi(std::string(portText));
    if (url.port < 1 || url.port > 65535) return std::nullopt;
  }
  url.target = target.empty() ? "/" : target.starts_with("?") ? "/" + std::string(target) : std::string(target);
  return url;
}

std::string ResolveLocation(const Url& base, std::string_view location) {
  if (HasScheme(location)) return std::string(location);
  if (location.starts_with("//")) return base.scheme + ":" + std::string(location);
  std::string origin = base.scheme + "://" + base.Authority();
  if (location.starts_with("/")) return origin + std::string(location);
  // The query is cut first so that a slash inside it is not taken for the path's last one. From
  // "/a/b?x=/y", the location "c" gives "/a/c" and "?z" gives "/a/b?z".
  std::string path = base.target.substr(0, base.target.find('?'));
  if (location.starts_with("?")) return origin + path + std::string(location);
  return origin + path.substr(0, path.rfind('/') + 1) + std::string(location);
}

}  // namespace pelluvia::http
