// An http or https address split into the parts a request needs, and Location headers resolved
// against the address they came from.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelluvia::http {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 literal without its brackets
  int port = 0;
  std::string target;  // path and query, "/" at least; never the fragment

  bool DefaultPort() const { return port == (scheme == "https" ? 443 : 80); }
  // "host" or "host:port", brackets around IPv6 literals: the Host header and CONNECT's target.
  std::string Authority(bool withDefaultPort = false) const;
  std::string ToString() const;
};

// Null for anything that is not a well-formed absolute http(s) address (user names, spaces and
// control characters included). `scheme` is set whenever the address has one, so the caller can
// name it in an error.
std::optional<Url> SplitUrl(std::string_view text, std::string* scheme = nullptr);

// A Location header's address: absolute, scheme-relative, path-absolute or relative to `base`.
std::string ResolveLocation(const Url& base, std::string_view location);

}  // namespace pelluvia::http
