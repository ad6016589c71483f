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

thread_local bool tCloseAfterResponse = false;
thread_local SteadyClock::time_point tRequestStart;

int PollMs(std::chrono::milliseconds ms) { return static_cast<int>(std::max<int64_t>(0, ms.count())); }

bool WaitFor(socket_t sock, short events, int timeoutMs) {
  pollfd p{sock, events, 0};
  for (;;) {
    const int n = poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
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

// A socket with a read buffer, a deadline and a byte budget for each request's head.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {}

  void StartRequest() {
    deadline_ = SteadyClock::now() + limits_.headerTimeout;
    budget_ = limits_.maxRequestBytes;
  }
  bool HasBuffered() const { return begin_ < end_; }
  // The head ran over its time or size: whatever follows is not trusted as a next request.
  bool Overran() const { return overran_; }

  bool is_readable() const override {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - SteadyClock::now());
    return WaitFor(sock_, POLLIN, PollMs(std::min(left, limits_.readTimeout)));
  }
  bool is_writable() const override { return WaitFor(sock_, POLLOUT, PollMs(limits_.writeTimeout)); }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (budget_ == 0 || SteadyClock::now() >= deadline_) {
        overran_ = true;
        return -1;
      }
      if (!is_readable()) return -1;
      ssize_t n;
      do {
        n = recv(sock_, buffer_, std::min(sizeof buffer_, budget_), 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
      budget_ -= static_cast<size_t>(n);
    }
    const size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    size_t sent = 0;
    while (sent < size) {
      if (!is_writable()) return -1;
      const ssize_t n = send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressOf(addr, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressOf(addr, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  socket_t sock_;
  const ConnectionLimits& limits_;
  SteadyClock::time_point deadline_{};
  size_t budget_ = 0;
  bool overran_ = false;
  char buffer_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace

void GuardedServer::CloseAfterResponse() { tCloseAfterResponse = true; }

std::chrono::steady_clock::time_point GuardedServer::RequestStart() { return tRequestStart; }

int GuardedServer::Bind(const std::string& host, int port) {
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

bool GuardedServer::WaitForNextRequest(socket_t sock) {
  // Wake now and then to notice a stop.
  const auto until = SteadyClock::now() + limits_.keepAliveTimeout;
  while (svr_sock_ != INVALID_SOCKET) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
    if (left.count() <= 0) return false;
    if (WaitFor(sock, POLLIN, PollMs(std::min(left, std::chrono::milliseconds(100))))) return true;
  }
  return false;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  const int on = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ConnectionStream stream(sock, limits_);
  bool ok = true;
  for (size_t served = 0; served < limits_.keepAliveMaxRequests; ++served) {
    if (!stream.HasBuffered() && !WaitForNextRequest(sock)) break;
    stream.StartRequest();
    tRequestStart = SteadyClock::now();
    tCloseAfterResponse = false;
    const bool last = served + 1 == limits_.keepAliveMaxRequests || svr_sock_ == INVALID_SOCKET;
    bool closedByClient = false;
    ok = process_request(stream, last, closedByClient, nullptr);
    if (!ok || closedByClient || tCloseAfterResponse || stream.Overran() || last) break;
  }
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return ok;
}

}  // namespace pelluvia::server
