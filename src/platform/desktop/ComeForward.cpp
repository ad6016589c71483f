/*
 * Carries both ends of a one-line exchange over a Unix socket. AskToComeForward connects, sends
 * the request and waits for the answer; ComeForwardListener accepts on its own thread, checks who
 * is asking, runs the callback and then answers. The two ends share the address, timeout, read and
 * write helpers. A pipe beside the listening socket lets the destructor wake the thread and end
 * it.
 */
#include "platform/desktop/ComeForward.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <spdlog/spdlog.h>

namespace pelluvia {

namespace {
constexpr const char* kRequest = "come-forward\n";
constexpr const char* kAnswer = "ok\n";

bool Address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // An equal length is refused too, because the terminating zero must fit: with the 108 bytes
  // Linux gives, 107 is the longest path.
  if (path.size() >= sizeof addr.sun_path) return false;  // a data folder too deep for a socket
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void SetTimeouts(int fd, std::chrono::milliseconds wait) {
  // 1500 ms becomes 1 s and 500000 µs; the microsecond field must stay below a million.
  timeval tv{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Reads up to a line break (or `max` bytes); empty on a timeout or a closed connection.
std::string ReadLine(int fd, size_t max) {
  std::string line;
  char c;
  // One byte at a time, so nothing after the line break is consumed. A timeout part way returns
  // what had arrived; callers compare with the whole line, so a fragment counts as a mismatch.
  while (line.size() < max && ::read(fd, &c, 1) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

bool WriteAll(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    // A send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a peer that has
    // gone into an error return, where SIGPIPE would end the game.
    ssize_t n = ::send(fd, text, left, MSG_NOSIGNAL);
    if (n <= 0) return false;
    text += n, left -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

std::string ComeForwardSocketPath(const std::string& dataDir) { return dataDir + "/game.sock"; }

bool AskToComeForward(const std::string& dataDir, std::chrono::milliseconds wait) {
  sockaddr_un addr;
  if (!Address(ComeForwardSocketPath(dataDir), addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Set before connecting, since connect itself can wait while the listener's backlog is full.
  SetTimeouts(fd, wait);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && WriteAll(fd, kRequest) &&
            ReadLine(fd, 16) == kAnswer;
  ::close(fd);
  return ok;
}

ComeForwardListener::ComeForwardListener(const std::string& dataDir, std::function<void()> onRequest)
    : path_(ComeForwardSocketPath(dataDir)), onRequest_(std::move(onRequest)) {
  sockaddr_un addr;
  if (!Address(path_, addr)) {
    spdlog::warn("a second launch cannot call this window forward: {} is too long for a socket", path_);
    return;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The folder's lock is ours, so a socket file there is a crashed game's.
  ::unlink(path_.c_str());
  // The owner's only (each request's sender is checked as well).
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::chmod(path_.c_str(), 0600) == 0;
  if (!bound || ::listen(fd, 4) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
    spdlog::warn("a second launch cannot call this window forward: {}: {}", path_, std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return;
  }
  // Set only once socket, pipe and listening all work: the destructor and listening() take a valid
  // fd_ to mean that the thread was started.
  fd_ = fd;
  thread_ = std::thread([this] { Serve(); });
}

ComeForwardListener::~ComeForwardListener() {
  if (fd_ < 0) return;
  (void)!::write(stop_[1], "x", 1);
  // The thread polls these descriptors, so it must have ended before they are closed.
  thread_.join();
  ::close(fd_);
  ::close(stop_[0]);
  ::close(stop_[1]);
  ::unlink(path_.c_str());
}

void ComeForwardListener::Serve() {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stopping goes first: a request that arrives together with it is left unanswered.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Requests are served one by one on this thread, so a slow callback delays the next caller.
    Answer(client);
    ::close(client);
  }
}

void ComeForwardListener::Answer(int client) {
  // Only this user's own programs; the socket's mode says so too.
  ucred peer{};
  socklen_t len = sizeof peer;
  if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
    spdlog::warn("come forward: refused a request from user {}", peer.uid);
    return;
  }
  SetTimeouts(client, std::chrono::seconds(1));  // a silent client does not hold the listener
  if (ReadLine(client, 64) != kRequest) return;
  // Runs before the answer is written, so "ok" tells the caller that the callback has returned.
  onRequest_();
  WriteAll(client, kAnswer);
}

}  // namespace pelluvia
