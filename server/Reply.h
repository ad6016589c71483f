// A route's answer before it is put on the wire.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace pelluvia::server {

struct Reply {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::shared_ptr<const std::string> sharedBody;  // cached bodies are sent without a copy
  int64_t retryAfterSeconds = 0;                  // sent as Retry-After when positive

  static Reply Text(int status, std::string text) {
    Reply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = std::move(text);
    return r;
  }
  static Reply TooMany(int64_t retryAfterSeconds) {
    Reply r = Text(429, "too many requests\n");
    r.retryAfterSeconds = retryAfterSeconds;
    return r;
  }
};

}  // namespace pelluvia::server
