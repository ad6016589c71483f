// One TCP connection, plain or under TLS, whose every wait ends at a deadline or when the
// client's stop descriptor becomes readable (so a closing game never waits out a timeout).
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/TlsLibrary.h"

struct sockaddr;

namespace pelluvia::http {

using SteadyTime = std::chrono::steady_clock::time_point;

enum class Io { kOk, kClosed, kTimedOut, kStopped, kFailed };

class Connection {
 public:
  struct Dial {
    std::string host;
    int port = 0;
    SteadyTime deadline;  // for the whole connect, every address included
    int stopFd = -1;
    std::function<bool(const sockaddr*)> allowPeer;
  };
  // Every address of the host in turn, each a non-blocking connect with its share of the time left.
  // Null with `error` (and `peerRefused` when the peer check left nothing to try).
  static std::unique_ptr<Connection> Open(const Dial& dial, Io& io, std::string& error, bool& peerRefused);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The handshake with `host`'s certificate and name verified.
  Io StartTls(const TlsContext& tls, const std::string& host, SteadyTime deadline, std::string& error);
  Io Write(std::string_view data, SteadyTime deadline, std::string& error);
  // kOk with `got` > 0 bytes, kClosed when the peer has closed.
  Io Read(char* buffer, size_t size, size_t& got, SteadyTime deadline, std::string& error);
  // Still open and silent: fit to carry another request.
  bool Idle() const;
  bool tls() const { return ssl_ != nullptr; }

 private:
  Connection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
  Io Wait(short events, SteadyTime deadline) const;
  Io TlsWait(int result, SteadyTime deadline, std::string& error, const char* what);

  int fd_;
  int stopFd_;
  SSL* ssl_ = nullptr;
  const TlsApi* api_ = nullptr;
};

}  // namespace pelluvia::http
