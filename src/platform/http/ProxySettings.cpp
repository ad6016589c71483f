/*
 * Picks the proxy for a URL from environment variables, which are read again on each call.
 * ProxyFor chooses a value by scheme, falls back to the one for all schemes, lets the bypass list
 * overrule both, and then parses what is left into a host and port.
 */
#include "platform/http/ProxySettings.h"

#include <cstdlib>
#include <string_view>

namespace pelluvia::http {
namespace {

// A variable set to nothing counts as unset, so the upper-case name is still tried; a null `upper`
// means there is none.
const char* Variable(const char* lower, const char* upper) {
  const char* v = std::getenv(lower);
  if ((!v || !*v) && upper) v = std::getenv(upper);
  return v && *v ? v : nullptr;
}

// "*", or a comma list of hosts and domains ("example.com" and ".example.com" both cover its hosts).
bool Bypassed(const std::string& host) {
  const char* list = Variable("no_proxy", "NO_PROXY");
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view entry = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry == "*") return true;
    if (entry.starts_with(".")) entry.remove_prefix(1);
    if (entry.empty()) continue;
    if (host.size() == entry.size() ? host == entry
                                    : host.size() > entry.size() && host.ends_with(entry) &&
                                          host[host.size() - entry.size() - 1] == '.')
      return true;
  }
  return false;
}

}  // namespace

// `error` is left alone unless the proxy is unusable, so the caller passes it empty to tell that
// from a direct connection.
std::optional<Proxy> ProxyFor(const Url& url, std::string& error) {
  const char* value = url.scheme == "https" ? Variable("https_proxy", "HTTPS_PROXY") : Variable("http_proxy", nullptr);
  if (!value) value = Variable("all_proxy", "ALL_PROXY");
  if (!value || Bypassed(url.host)) return std::nullopt;
  std::string text(value);
  if (text.find("://") == std::string::npos) text = "http://" + text;
  std::string scheme;
  std::optional<Url> parsed = SplitUrl(text, &scheme);
  if (!parsed || scheme != "http") {
    error = "the proxy " + std::string(value) + " is not an http:// proxy this game can use";
    return std::nullopt;
  }
  Proxy proxy{parsed->host, parsed->port};
  // A proxy named without its port listens where proxies customarily do.
  std::string_view afterScheme = std::string_view(text).substr(text.find("://") + 3);
  std::string_view authority = afterScheme.substr(0, afterScheme.find('/'));
  // The search starts at the closing bracket, so colons inside an IPv6 address do not count:
  // "[::1]" gets 1080, "[::1]:3128" keeps 3128.
  if (authority.find(':', authority.rfind(']') == std::string_view::npos ? 0 : authority.rfind(']')) ==
      std::string_view::npos)
    proxy.port = 1080;
  return proxy;
}

}  // namespace pelluvia::http
