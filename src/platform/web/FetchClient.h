// HTTP GET in the browser, over emscripten_fetch (the page's XMLHttpRequest): the browser does the
// transfer off the game's thread; its callbacks only queue the reply, which reaches the game in
// Poll() like the desktop's. Outside a browser (the headless driver under node) every request
// fails at once with the reason.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "platform/http/HttpClient.h"

namespace pelluvia::http {

class FetchClient : public Client {
 public:
  FetchClient() = default;
  // Transfers still in flight are abandoned: their callbacks never run.
  ~FetchClient() override;
  FetchClient(const FetchClient&) = delete;
  FetchClient& operator=(const FetchClient&) = delete;

  void Submit(Request request, std::function<void(Response)> onDone) override;
  void Poll() override;
  // The main thread cannot wait on the browser: answers at once.
  bool WaitIdle(double timeoutSec) override;

  struct Transfer;

 private:
  friend struct Transfer;
  void Finish(Transfer& transfer, Response response);

  std::deque<std::pair<std::function<void(Response)>, Response>> finished_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  size_t inFlight_ = 0;
};

}  // namespace pelluvia::http
