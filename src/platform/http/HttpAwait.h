// co_await http_get(url) inside a delayed routine: the GET goes to the world's HTTP client and the
// routine resumes in the routine pass of a later frame, with the Response, once the reply is in.
#pragma once
#include <memory>
#include <string>

#include "platform/Routine.h"
#include "platform/http/HttpClient.h"

namespace pelluvia {

// Reply caps: JSON from the maker's server, and downloaded pictures.
inline constexpr size_t kJsonReplyMaxBytes = 1 << 20;
inline constexpr size_t kPictureReplyMaxBytes = 8 << 20;

class HttpGet {
 public:
  explicit HttpGet(http::Request request) : request_(std::move(request)) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  http::Response await_resume();

 private:
  struct Pending {
    bool done = false;
    http::Response response;
  };
  http::Request request_;
  // Shared with the client's callback, which may outlive a routine ended early.
  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};

inline HttpGet http_get(std::string url, size_t maxBytes = kJsonReplyMaxBytes) {
  http::Request r;
  r.url = std::move(url);
  r.maxBytes = maxBytes;
  return HttpGet(std::move(r));
}
inline HttpGet http_get(http::Request request) { return HttpGet(std::move(request)); }

}  // namespace pelluvia
