// httplib's server with our own connection loop. The library's loop cannot close a connection
// from a handler, bound the time a client takes to send its headers, or bound how many header
// bytes it sends; this one can, and it answers through the library's own request processing.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>

namespace pelluvia::server {

struct ConnectionLimits {
  std::chrono::milliseconds headerTimeout{10'000};  // whole request line and headers
  size_t maxRequestBytes = 32 * 1024;               // request line and headers together
  std::chrono::milliseconds readTimeout{5'000};     // between two reads
  std::chrono::milliseconds writeTimeout{5'000};
  std::chrono::milliseconds keepAliveTimeout{5'000};
  size_t keepAliveMaxRequests = 10'000;
  int listenBacklog = 4096;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits) : limits_(limits) {}

  // Ask for the connection to be closed after the current response (call from a handler).
  static void CloseAfterResponse();
  // Lets the current request's body of `bytes` be read beyond the head's byte budget (call from
  // the routing guard once the declared length was judged acceptable).
  static void AllowBody(size_t bytes);
  // When the current request's first byte was awaited (for the access log).
  static std::chrono::steady_clock::time_point RequestStart();

  // Binds (port 0: any free port) with a listen queue of the configured size. Returns the port, or -1.
  int Bind(const std::string& host, int port);

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
};

}  // namespace pelluvia::server
