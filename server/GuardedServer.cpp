#include "GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pelluvia::server {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

thread_local bool tCloseAfterResponse = false;
thread_local size_t tBodyAllowance = 0;
thread_local SteadyClock::time_point tRequestStart;

constexpr size_t kFlushAbove = 64 * 1024;

// Waits until `sock` has `events` or `until` passes, waking every 100 ms to ask `keepWaiting`.
template <class KeepWaiting>
bool WaitUntil(socket_t sock, short events, SteadyClock::time_point until, KeepWaiting keepWaiting) {
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - SteadyClock::now()).count();
    if (left <= 0 || !keepWaiting()) return false;
    pollfd p{sock, events, 0};
    const int n = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 100)));
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) return true;  // ready, or hung up / failed: the next call says which
  }
}

void AddressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

// A socket with a read buffer, a deadline and a byte budget for each request's head, and a write
// buffer flushed once per response (so a response leaves in one segment).
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, const ConnectionLimits& limits, const std::atomic<socket_t>& listener)
      : sock_(sock), limits_(limits), listener_(listener) {}

  // Waits for the first bytes of a next request, for at most the keep-alive time.
  bool AwaitRequest() {
    if (begin_ < end_) return true;
    // After an answer the client's next request is rarely there yet: wait first, then read.
    const auto until = SteadyClock::now() + limits_.keepAliveTimeout;
    for (;;) {
      if (!WaitUntil(sock_, POLLIN, until, [this] { return listener_ != INVALID_SOCKET; })) return false;
      const ssize_t n = Receive(limits_.maxRequestBytes);
      if (n > 0) return true;
      if (n == 0 || errno != EAGAIN) return false;
    }
  }
  void StartRequest() {
    tBodyAllowance = 0;
    deadline_ = SteadyClock::now() + limits_.headerTimeout;
    budget_ = limits_.maxRequestBytes - std::min(limits_.maxRequestBytes, end_ - begin_);
  }
  // The head ran over its time or size: whatever follows is not trusted as a next request.
  bool Overran() const { return overran_; }

  bool is_readable() const override { return begin_ < end_ || WaitForData(); }
  bool is_writable() const override { return true; }

  ssize_t read(char* ptr, size_t size) override {
    while (begin_ == end_) {
      budget_ += tBodyAllowance;  // an admitted body is read within the same deadline
      tBodyAllowance = 0;
      if (budget_ == 0 || SteadyClock::now() >= deadline_) {
        overran_ = true;
        return -1;
      }
      const ssize_t n = Receive(budget_);
      if (n > 0) {
        budget_ -= static_cast<size_t>(n);
        break;
      }
      if (n == 0 || errno != EAGAIN || !WaitForData()) return -1;
    }
    const size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    if (out_.size() > kFlushAbove && !Flush()) return -1;
    return static_cast<ssize_t>(size);
  }

  bool Flush() {
    size_t sent = 0;
    const auto until = SteadyClock::now() + limits_.writeTimeout;
    while (sent < out_.size()) {
      const ssize_t n = send(sock_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        if (!WaitUntil(sock_, POLLOUT, until, [] { return true; })) return false;
      } else {
        return false;
      }
    }
    out_.clear();
    return true;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    if (peerIp_.empty()) {  // asked once per request; the peer does not change
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressOf(addr, peerIp_, peerPort_);
    }
    ip = peerIp_;
    port = peerPort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressOf(addr, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // One non-blocking receive into the (empty) buffer: >0 bytes, 0 closed, -1 with errno.
  ssize_t Receive(size_t most) {
    ssize_t n;
    do {
      n = recv(sock_, buffer_, std::min(sizeof buffer_, most), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    if (n < 0 && errno == EWOULDBLOCK) errno = EAGAIN;
    return n;
  }
  bool WaitForData() const {
    const auto until = std::min(deadline_, SteadyClock::now() + limits_.readTimeout);
    return WaitUntil(sock_, POLLIN, until, [] { return true; });
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  const std::atomic<socket_t>& listener_;
  SteadyClock::time_point deadline_{};
  size_t budget_ = 0;
  bool overran_ = false;
  char buffer_[8192];
  size_t begin_ = 0;
  size_t end_ = 0;
  std::string out_;
  mutable std::string peerIp_;
  mutable int peerPort_ = 0;
};

}  // namespace

void GuardedServer::CloseAfterResponse() { tCloseAfterResponse = true; }

void GuardedServer::AllowBody(size_t bytes) { tBodyAllowance = bytes; }

std::chrono::steady_clock::time_point GuardedServer::RequestStart() { return tRequestStart; }

int GuardedServer::Bind(const std::string& host, int port) {
  // The library's default also sets SO_REUSEPORT, which lets a second server bind the same port
  // silently and take half the connections; a busy port must fail instead.
  set_socket_options([](socket_t sock) {
    const int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  int bound = port;
  if (port == 0) {
    bound = bind_to_any_port(host);
    if (bound <= 0) return -1;
  } else if (!bind_to_port(host, port)) {
    return -1;
  }
  // The library listens with a queue of 5; a burst of new connections needs more.
  ::listen(svr_sock_, limits_.listenBacklog);
  return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  const int on = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ConnectionStream stream(sock, limits_, svr_sock_);
  bool ok = true;
  for (size_t served = 0; served < limits_.keepAliveMaxRequests; ++served) {
    if (!stream.AwaitRequest()) break;
    stream.StartRequest();
    tRequestStart = SteadyClock::now();
    tCloseAfterResponse = false;
    const bool last = served + 1 == limits_.keepAliveMaxRequests || svr_sock_ == INVALID_SOCKET;
    bool closedByClient = false;
    ok = process_request(stream, last, closedByClient, nullptr);
    if (!stream.Flush()) ok = false;
    if (!ok || closedByClient || tCloseAfterResponse || stream.Overran() || last) break;
  }
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return ok;
}

}  // namespace pelluvia::server
