// HTTP/1.1 of our own over sockets, with TLS from libssl loaded on the first https address: the
// game's client. A few worker threads run the transfers (blocking sockets that wait with poll, so
// each honours its deadlines); finished replies wait in a queue until the owner's thread calls
// Poll(), so callbacks never race the game. Idle connections are kept for the next request to the
// same host.
#pragma once
#include <string>

#include "platform/http/HttpClient.h"

namespace pelluvia::http {

struct SocketClientOptions {
  // A PEM file of authorities trusted beside the system's: for tests with a throwaway authority,
  // and operators behind a private one (the game takes it from PELLUVIA_CA_FILE).
  std::string extraCaFile;
  int workers = 4;  // transfers that may run at once
};

class SocketClient : public Client {
 public:
  using Options = SocketClientOptions;
  explicit SocketClient(Options options = {});
  // Stops the workers at once; transfers still in flight are dropped and their callbacks never run.
  ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  // Thread-safe.
  void Submit(Request request, std::function<void(Response)> onDone) override;
  void Poll() override;
  bool WaitIdle(double timeoutSec) override;
  // Blocking single transfer with the same rules, for tests and tools.
  static Response Fetch(const Request& request, const Options& options = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelluvia::http
