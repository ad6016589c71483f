// The proxy a request goes through, from the environment as players set it for command-line tools:
// http_proxy (lower case only: the upper-case name can be set by a web server's CGI), https_proxy
// or HTTPS_PROXY, all_proxy or ALL_PROXY, and no_proxy or NO_PROXY for hosts reached directly.
#pragma once
#include <optional>
#include <string>

#include "platform/http/Url.h"

namespace pelluvia::http {

struct Proxy {
  std::string host;
  int port = 1080;
};

// Null: straight to the host. `error` is set when the variable names a proxy this client cannot use.
std::optional<Proxy> ProxyFor(const Url& url, std::string& error);

}  // namespace pelluvia::http
