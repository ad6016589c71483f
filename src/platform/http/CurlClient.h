// HTTP over libcurl. Transfers run on one worker thread (the multi interface); finished
// replies wait in a queue until the owner's thread calls Poll(), so callbacks never race the game.
#pragma once
#include "platform/http/HttpClient.h"

namespace pelluvia::http {

class CurlClient : public Client {
 public:
  CurlClient();
  // Stops the worker; transfers still in flight are dropped and their callbacks never run.
  ~CurlClient();
  CurlClient(const CurlClient&) = delete;
  CurlClient& operator=(const CurlClient&) = delete;

  // Thread-safe.
  void Submit(Request request, std::function<void(Response)> onDone) override;
  void Poll() override;
  bool WaitIdle(double timeoutSec) override;
  // Blocking single transfer with the same rules, for tests and tools.
  static Response Fetch(const Request& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelluvia::http
