// httplib's request processing (parsing, routing, the handlers, writing answers) fed by our own
// connection hub instead of the library's thread-per-connection loop.
#pragma once
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "ConnectionHub.h"

namespace pelluvia::server {

class GuardedServer : public httplib::Server {
 public:
  GuardedServer(HubLimits limits, ConnectionHub::Judge judge, ConnectionHub::OnRefused onRefused);

  // Ask for the connection to be closed after the current response (call from a handler).
  static void CloseAfterResponse() { ConnectionHub::CloseAfterResponse(); }
  // When the current request's first byte arrived (for the access log).
  static std::chrono::steady_clock::time_point RequestStart() { return ConnectionHub::RequestStart(); }

  void SetTrustedPeers(std::vector<std::string> peers) { hub_.SetTrustedPeers(std::move(peers)); }
  // Binds (port 0: any free port). Returns the port, or -1.
  int Bind(const std::string& host, int port) { return hub_.Bind(host, port); }
  // Serves until Stop().
  void Listen() { hub_.Run(); }
  void Stop() { hub_.Stop(); }

 private:
  ConnectionHub hub_;
};

}  // namespace pelluvia::server
