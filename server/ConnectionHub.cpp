#include "ConnectionHub.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

namespace pelluvia::server {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

thread_local bool tCloseAfterResponse = false;
thread_local SteadyClock::time_point tRequestStart;

constexpr size_t kReadChunk = 16 * 1024;
constexpr size_t kFlushAbove = 64 * 1024;
constexpr size_t kKeptAnswerRoom = 4 * 1024;
// A connection's share of a worker before the others ready on it get theirs.
constexpr size_t kTurnRequests = 32;
constexpr size_t kTurnBytes = 256 * 1024;
constexpr size_t kDrainBytes = 1 << 20;         // read and dropped after a refusal, at most
constexpr milliseconds kLingerTime{1'000};      // how long a refused client may take to read it
constexpr milliseconds kSweepEvery{100};
constexpr uint64_t kListenerId = 0;
constexpr uint64_t kWakeId = 1;
constexpr size_t kWorkersPerSet = 2;
constexpr int kEventsPerWait = 4;

const char* Reason(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

const char* RefusalText(int status) {
  switch (status) {
    case 400: return "bad request\n";
    case 405: return "method not allowed\n";
    case 408: return "request took too long\n";
    case 411: return "send a Content-Length\n";
    case 413: return "request body too large\n";
    case 414: return "request line too long\n";
    case 429: return "too many connections\n";
    case 431: return "request headers too large\n";
    default: return "refused\n";
  }
}

std::string AddressText(const sockaddr_storage& addr, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  port = 0;
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) {
      inet_ntop(AF_INET, &a->sin6_addr.s6_addr[12], text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    }
    port = ntohs(a->sin6_port);
  }
  return text;
}

// Waits until `sock` has `events` or `until` passes.
bool WaitFor(int sock, short events, SteadyClock::time_point until) {
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - SteadyClock::now()).count();
    if (left <= 0) return false;
    pollfd p{sock, events, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) return true;  // ready, or hung up: the next call says which
  }
}

}  // namespace

struct ConnectionHub::Connection {
  enum class State { kIdle, kHead, kBody, kLinger };
  std::mutex mutex;  // held by the one thread acting on the connection
  uint64_t id = 0;
  int fd = -1;
  size_t set = 0;  // which epoll set watches it
  bool closed = false;
  std::string peer;
  int peerPort = 0;
  bool counted = false;  // in perAddress_
  bool watched = false;  // registered with epoll
  // Events seen since a worker took it; the worker that moved it from 0 owns it until it is back at 0.
  std::atomic<int> turns{0};
  // The peer has shut its side: the end of the stream may sit behind data read in a short read.
  std::atomic<bool> hungUp{false};
  State state = State::kIdle;
  SteadyClock::time_point deadline;
  SteadyClock::time_point requestStart;
  std::string in;   // received, not yet served
  size_t need = 0;  // bytes of the whole request, once its head is judged
  size_t served = 0;
  size_t drained = 0;
  std::string out;    // the answer being written; its room is kept for the next one
  size_t outSent = 0;  // of a parked answer
  bool parked = false;  // the rest of `out` waits for room in the socket
  size_t reserved = 0;  // its bytes in parkedBytes_
  After afterParked = After::kKeep;  // what it goes on with once sent
  std::string local;  // our end's address, asked for once
  int localPort = 0;
};

namespace {

// The buffered request as the HTTP library reads it; answers go out through a write buffer that
// is flushed once per response, so a small answer leaves in one segment.
class RequestStream : public httplib::Stream {
 public:
  // `out` keeps its room between answers; `local` is filled in the first time it is asked for.
  // With `mayPark`, what the socket does not take at once stays in `out` for the hub to send
  // later; without, a write waits for room up to the write timeout.
  RequestStream(int fd, const std::string& in, std::string& out, const std::string& peer, int peerPort,
                std::string& local, int& localPort, milliseconds writeTimeout, bool mayPark)
      : fd_(fd), in_(in), out_(out), peer_(peer), peerPort_(peerPort), local_(local), localPort_(localPort),
        writeTimeout_(writeTimeout), mayPark_(mayPark) {
    out_.clear();
  }

  size_t consumed() const { return pos_; }

  bool is_readable() const override { return pos_ < in_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    if (pos_ >= in_.size()) return -1;  // the whole request was buffered: asking for more is an error
    const size_t n = std::min(size, in_.size() - pos_);
    std::memcpy(ptr, in_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    if (out_.size() > kFlushAbove && !Push()) return -1;
    return static_cast<ssize_t>(size);
  }
  // Sends what is written so far; false when the connection failed (or, waiting, timed out).
  bool Push() {
    if (full_) return true;  // the socket took no more a moment ago: the rest is collected
    size_t sent = 0;
    const auto until = SteadyClock::now() + writeTimeout_;
    bool ok = true;
    while (sent < out_.size()) {
      const ssize_t n = send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (mayPark_) {
          full_ = true;
          break;
        }
        if (!WaitFor(fd_, POLLOUT, until)) {
          ok = false;
          break;
        }
      } else {
        ok = false;
        break;
      }
    }
    out_.erase(0, sent);
    return ok;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_;
    port = peerPort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    if (local_.empty()) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      if (getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) local_ = AddressText(addr, localPort_);
    }
    ip = local_;
    port = localPort_;
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  const std::string& in_;
  size_t pos_ = 0;
  std::string& out_;
  const std::string& peer_;
  int peerPort_;
  std::string& local_;
  int& localPort_;
  milliseconds writeTimeout_;
  bool mayPark_;
  bool full_ = false;
};

}  // namespace

void ConnectionHub::CloseAfterResponse() { tCloseAfterResponse = true; }
SteadyClock::time_point ConnectionHub::RequestStart() { return tRequestStart; }

ConnectionHub::ConnectionHub(HubLimits limits, Judge judge, Serve serve, OnRefused onRefused)
    : limits_(limits), judge_(std::move(judge)), serve_(std::move(serve)), onRefused_(std::move(onRefused)) {
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // One epoll set shared by every worker makes them queue on its lock; a set per few workers
  // does not. Connections are dealt out to the sets in turn.
  const size_t threads = std::max<size_t>(limits_.threads, 1);
  const size_t sets = std::max<size_t>(threads / kWorkersPerSet, 1);
  for (size_t i = 0; i < sets; ++i) {
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN;  // level-triggered and never read: once set, every waiting worker sees it
    e.data.u64 = kWakeId;
    epoll_ctl(ep, EPOLL_CTL_ADD, wake_, &e);
    epolls_.push_back(ep);
  }
}

ConnectionHub::~ConnectionHub() {
  for (auto& [id, c] : connections_) close(c->fd);
  if (listener_ >= 0) close(listener_);
  close(wake_);
  for (int ep : epolls_) close(ep);
}

int ConnectionHub::Bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  int bound = -1;
  for (addrinfo* a = found; a && bound < 0; a = a->ai_next) {
    const int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) continue;
    // SO_REUSEADDR only: SO_REUSEPORT would let a second server share the port silently.
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(s, a->ai_addr, a->ai_addrlen) != 0 || listen(s, limits_.listenBacklog) != 0) {
      close(s);
      continue;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    AddressText(addr, bound);
    listener_ = s;
  }
  freeaddrinfo(found);
  return bound;
}

bool ConnectionHub::Trusted(const std::string& peer) const {
  return std::find(trusted_.begin(), trusted_.end(), peer) != trusted_.end();
}

void ConnectionHub::Watch(Connection& c) {
  if (c.closed || c.watched) return;
  // Edge-triggered, so it is registered once: an event means bytes arrived since the owner last
  // found the socket empty.
  epoll_event e{};
  e.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
  e.data.u64 = c.id;
  epoll_ctl(epolls_[c.set], EPOLL_CTL_ADD, c.fd, &e);
  c.watched = true;
}

void ConnectionHub::WatchWrites(Connection& c, bool on) {
  if (c.closed || !c.watched) return;
  // Modified, an edge-triggered watch reports what is ready now too: room that came since the
  // last send is not missed.
  epoll_event e{};
  e.events = EPOLLIN | EPOLLRDHUP | EPOLLET | (on ? EPOLLOUT : 0u);
  e.data.u64 = c.id;
  epoll_ctl(epolls_[c.set], EPOLL_CTL_MOD, c.fd, &e);
}

// With mutex_ held.
void ConnectionHub::ArmListener() {
  if (listener_ < 0 || listenerArmed_ || stopping_ || connections_.size() >= limits_.maxConnections) return;
  epoll_event e{};
  e.events = EPOLLIN | EPOLLONESHOT;
  e.data.u64 = kListenerId;
  epoll_ctl(epolls_[0], listenerRegistered_ ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, listener_, &e);
  listenerRegistered_ = true;
  listenerArmed_ = true;
}

void ConnectionHub::Accept() {
  std::vector<ConnectionPtr> accepted;
  {
    std::lock_guard lock(mutex_);
    listenerArmed_ = false;  // its one event was just delivered
    bool outOfDescriptors = false;
    while (connections_.size() < limits_.maxConnections) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      const int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // Out of descriptors the listener stays readable: armed again it would spin. It waits
        // for a connection to close, or for the next sweep.
        outOfDescriptors = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        break;
      }
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      auto c = std::make_shared<Connection>();
      c->id = nextId_++;
      c->set = c->id % epolls_.size();
      c->fd = fd;
      c->peer = AddressText(addr, c->peerPort);
      c->deadline = SteadyClock::now() + limits_.keepAliveTimeout;
      c->counted = !Trusted(c->peer);
      if (c->counted) ++perAddress_[c->peer];
      connections_.emplace(c->id, c);
      accepted.push_back(std::move(c));
      if (accepted.size() >= 64) break;  // let other workers take the ones still queued
    }
    if (!outOfDescriptors) ArmListener();  // at the cap it stays off until a connection closes
  }
  for (const ConnectionPtr& c : accepted) {
    std::lock_guard lock(c->mutex);
    bool overCap = false;
    if (c->counted) {
      std::lock_guard tables(mutex_);
      overCap = perAddress_[c->peer] > limits_.maxConnectionsPerAddress;
    }
    if (overCap) Refuse(*c, 429, {}, {});
    Watch(*c);
  }
}

void ConnectionHub::Close(Connection& c) {
  if (c.closed) return;
  c.closed = true;
  if (c.parked) parkedBytes_.fetch_sub(c.reserved, std::memory_order_relaxed);
  c.parked = false;
  if (c.watched) epoll_ctl(epolls_[c.set], EPOLL_CTL_DEL, c.fd, nullptr);
  close(c.fd);
  std::lock_guard lock(mutex_);
  if (c.counted) {
    auto count = perAddress_.find(c.peer);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
  }
  connections_.erase(c.id);
  ArmListener();
}

void ConnectionHub::Refuse(Connection& c, int status, std::string_view method, std::string_view path,
                           const std::string& allow) {
  const std::string text = RefusalText(status);
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                      "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size()) +
                      "\r\nConnection: close\r\n";
  if (!allow.empty()) reply += "Allow: " + allow + "\r\n";
  reply += "\r\n";
  if (method != "HEAD") reply += text;
  // Small enough for an empty socket buffer; a client that cannot take it gets nothing.
  (void)send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (onRefused_) onRefused_(c.peer, method, path, status);
  Linger(c);
}

void ConnectionHub::Linger(Connection& c) {
  shutdown(c.fd, SHUT_WR);
  c.state = Connection::State::kLinger;
  c.in.clear();
  c.in.shrink_to_fit();
  c.drained = 0;
  c.deadline = SteadyClock::now() + kLingerTime;
}

bool ConnectionHub::OnReadable(Connection& c) {
  size_t budget = kTurnRequests;
  size_t taken = 0;
  char scratch[kReadChunk];
  for (;;) {
    if (c.closed) return false;
    // Nothing more is read or served while an answer waits for the client to take it.
    if (c.parked && !SendParked(c)) return false;
    Advance(c, budget);  // whole requests left from a turn cut short come first
    if (c.closed || c.parked) return false;  // parked: room in the socket raises an event
    if (budget == 0 || taken >= kTurnBytes) return true;
    const ssize_t n = recv(c.fd, scratch, sizeof scratch, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    // A short read emptied the socket, so bytes arriving after it raise a new edge; but an end of
    // stream that came with them raises none, so after a hang-up reading goes on to the end.
    const bool empty = n >= 0 && static_cast<size_t>(n) < sizeof scratch && !c.hungUp.load(std::memory_order_acquire);
    if (c.state == Connection::State::kLinger) {
      c.drained += n > 0 ? static_cast<size_t>(n) : 0;
      if (n <= 0 || c.drained > kDrainBytes) Close(c);
      if (empty) return false;
      continue;
    }
    if (n <= 0) {  // gone: whatever whole requests it sent were answered above
      Close(c);
      return false;
    }
    taken += static_cast<size_t>(n);
    c.in.append(scratch, static_cast<size_t>(n));
    if (empty) {
      Advance(c, budget);
      return budget == 0 && !c.closed;
    }
  }
}

void ConnectionHub::Advance(Connection& c, size_t& budget) {
  using State = Connection::State;
  for (;;) {
    if (c.closed || c.parked || c.state == State::kLinger || budget == 0) return;
    const auto now = SteadyClock::now();
    if (c.state == State::kIdle || c.state == State::kHead) {
      if (c.in.empty()) {
        c.state = State::kIdle;
        c.deadline = now + limits_.keepAliveTimeout;
        return;
      }
      if (c.state == State::kIdle) {
        c.state = State::kHead;
        c.requestStart = now;
        c.deadline = now + limits_.headTimeout;
      }
      const HeadScan scan = ScanRequestHead(c.in, limits_.head);
      switch (scan.state) {
        case HeadScan::State::kIncomplete:
          return;
        case HeadScan::State::kUriTooLong:
          return Refuse(c, 414, scan.method, {});
        case HeadScan::State::kHeadTooLarge:
          return Refuse(c, 431, scan.method, scan.path);
        case HeadScan::State::kMalformed:
          return Refuse(c, 400, scan.method, scan.path);
        case HeadScan::State::kComplete:
          break;
      }
      const Verdict verdict = judge_(scan);
      if (verdict.status != 0) return Refuse(c, verdict.status, scan.method, scan.path, verdict.allow);
      // Only a single declared length can be judged before reading, so routes that take a body
      // want one; elsewhere such a head is simply bad.
      const bool takesBody = verdict.maxBody > 0;
      if (scan.chunked || scan.lengthConflict || (takesBody && !scan.hasContentLength)) {
        return Refuse(c, takesBody ? 411 : 400, scan.method, scan.path);
      }
      const uint64_t body = scan.hasContentLength ? scan.contentLength : 0;
      // Refused before 100 Continue is sent, so the body is never invited.
      if (body > verdict.maxBody) return Refuse(c, 413, scan.method, scan.path);
      c.need = scan.headBytes + static_cast<size_t>(body);
      if (scan.expectEnd > scan.expectBegin) {
        // Answered here; the library must not answer it a second time.
        c.in.erase(scan.expectBegin, scan.expectEnd - scan.expectBegin);
        c.need -= scan.expectEnd - scan.expectBegin;
        if (scan.expectContinue && body > 0 && c.in.size() < c.need) {
          static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
          (void)send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
      }
      c.state = State::kBody;
      c.deadline = std::max(c.deadline, now + limits_.headTimeout);
    }
    if (c.in.size() < c.need) return;
    --budget;
    switch (ServeOne(c)) {
      case After::kClose:
        return Close(c);
      case After::kLinger:
        return Linger(c);
      case After::kKeep:
        c.state = State::kIdle;  // and on to a pipelined request, if one is buffered
        c.need = 0;
        break;
      case After::kParked:
        c.state = State::kIdle;
        c.need = 0;
        return;
    }
  }
}

ConnectionHub::After ConnectionHub::ServeOne(Connection& c) {
  const bool mayPark = parkedBytes_.load(std::memory_order_relaxed) < limits_.parkedAnswerBytes;
  RequestStream stream(c.fd, c.in, c.out, c.peer, c.peerPort, c.local, c.localPort, limits_.writeTimeout, mayPark);
  tCloseAfterResponse = false;
  tRequestStart = c.requestStart;
  const bool last = ++c.served >= limits_.keepAliveMaxRequests || stopping_;
  bool keep = false;
  try {
    keep = serve_(stream, last);
  } catch (...) {
  }
  const bool sent = stream.Push();
  c.in.erase(0, std::max(stream.consumed(), c.need));
  if (!sent) return After::kClose;
  const After after = !keep || tCloseAfterResponse || last ? After::kLinger : After::kKeep;
  if (!c.out.empty()) {
    Park(c, after);
    return After::kParked;
  }
  if (c.out.capacity() > kKeptAnswerRoom) std::string().swap(c.out);  // idle connections stay small
  return after;
}

void ConnectionHub::Park(Connection& c, After after) {
  c.parked = true;
  c.outSent = 0;
  c.afterParked = after;
  c.reserved = c.out.size();
  parkedBytes_.fetch_add(c.reserved, std::memory_order_relaxed);
  c.deadline = SteadyClock::now() + limits_.writeTimeout;  // the sweep closes it if it never takes it
  WatchWrites(c, true);
}

bool ConnectionHub::SendParked(Connection& c) {
  const size_t before = c.outSent;
  while (c.outSent < c.out.size()) {
    const ssize_t n = send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.outSent += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      Close(c);
      return false;
    }
  }
  if (c.outSent < c.out.size()) {
    if (c.outSent > before) c.deadline = SteadyClock::now() + limits_.writeTimeout;
    return false;
  }
  parkedBytes_.fetch_sub(c.reserved, std::memory_order_relaxed);
  c.parked = false;
  c.reserved = 0;
  c.out.clear();
  if (c.out.capacity() > kKeptAnswerRoom) std::string().swap(c.out);
  WatchWrites(c, false);
  if (c.afterParked == After::kLinger) Linger(c);
  return true;
}

void ConnectionHub::Sweep() {
  using State = Connection::State;
  while (!stopping_) {
    std::this_thread::sleep_for(kSweepEvery);
    const auto now = SteadyClock::now();
    std::vector<ConnectionPtr> due;
    {
      std::lock_guard lock(mutex_);
      for (auto& [id, c] : connections_) due.push_back(c);
      ArmListener();  // after running out of descriptors, try again now and then
    }
    for (const ConnectionPtr& c : due) {
      std::unique_lock lock(c->mutex, std::try_to_lock);
      if (!lock.owns_lock() || c->closed || now < c->deadline) continue;  // a busy one is being served
      if (c->state == State::kHead || c->state == State::kBody) {
        Refuse(*c, 408, {}, {});
      } else {
        Close(*c);
      }
    }
  }
}

bool ConnectionHub::Turn(const ConnectionPtr& c) {
  {
    std::lock_guard lock(c->mutex);
    if (c->closed) return false;  // owned for good: nothing will raise an event for it again
    if (OnReadable(*c)) return true;
  }
  // Let go unless events came during the turn; then it goes round again, after the others.
  int seen = 1;
  if (c->turns.compare_exchange_strong(seen, 0, std::memory_order_acq_rel)) return false;
  c->turns.store(1, std::memory_order_release);
  return true;
}

void ConnectionHub::Work(int epoll) {
  epoll_event events[kEventsPerWait];
  std::deque<ConnectionPtr> again;  // owned here, with more to do after the others' turns
  while (!stopping_) {
    const int n = epoll_wait(epoll, events, kEventsPerWait, again.empty() ? -1 : 0);
    for (int i = 0; i < n && !stopping_; ++i) {
      const uint64_t id = events[i].data.u64;
      if (id == kWakeId) break;
      if (id == kListenerId) {
        Accept();
        continue;
      }
      ConnectionPtr c;
      {
        std::lock_guard lock(mutex_);
        auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        c = it->second;
      }
      if (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) c->hungUp.store(true, std::memory_order_release);
      // Owned already (a turn in progress or due): its owner looks again before letting go.
      if (c->turns.fetch_add(1, std::memory_order_acq_rel) != 0) continue;
      if (Turn(c)) again.push_back(std::move(c));
    }
    for (size_t k = again.size(); k > 0 && !stopping_; --k) {
      ConnectionPtr c = std::move(again.front());
      again.pop_front();
      if (Turn(c)) again.push_back(std::move(c));
    }
  }
}

void ConnectionHub::Run() {
  {
    std::lock_guard lock(mutex_);
    ArmListener();
  }
  std::thread sweeper([this] { Sweep(); });
  for (size_t i = 0; i < std::max<size_t>(limits_.threads, 1); ++i) {
    const int epoll = epolls_[i % epolls_.size()];
    workers_.emplace_back([this, epoll] { Work(epoll); });
  }
  for (auto& t : workers_) t.join();  // each finishes the request it serves, then sees the stop
  sweeper.join();
  workers_.clear();
  std::vector<ConnectionPtr> open;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, c] : connections_) open.push_back(c);
  }
  for (const ConnectionPtr& c : open) {
    std::lock_guard lock(c->mutex);
    Close(*c);
  }
}

void ConnectionHub::Stop() {
  stopping_ = true;
  const uint64_t one = 1;
  (void)write(wake_, &one, sizeof one);
}

}  // namespace pelluvia::server
