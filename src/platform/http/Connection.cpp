/*
 * Opens a non-blocking TCP socket and moves bytes over it, with or without TLS. Open resolves the
 * host and tries its addresses until one connects; StartTls, when wanted, must come before the
 * first Write or Read. Each operation is tried first and waits in poll only when the socket or TLS
 * cannot go on, then is tried again. Outcomes travel as Io values, with the error text filled in
 * for failures that have a detail to give.
 */
#include "platform/http/Connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace pelluvia::http {
namespace {

// poll takes a negative timeout as "wait for ever", so a deadline already past becomes 0. The
// upper bound, about 12 days in milliseconds, keeps the value within an int.
int MillisecondsUntil(SteadyTime deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

bool IpLiteral(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

using Addresses = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// One name lookup on a thread of its own: getaddrinfo has no timeout, so the worker waits for it
// only until its deadline or the client's stop, and a lookup still running then ends by itself.
struct Lookup {
  std::mutex mutex;
  int rc = EAI_SYSTEM;
  addrinfo* result = nullptr;
  int done = eventfd(0, EFD_CLOEXEC);
  // Runs when the last holder lets go, either Resolve or the lookup thread, so a late result is
  // still freed.
  ~Lookup() {
    if (result) freeaddrinfo(result);
    if (done >= 0) close(done);
  }
};

Addresses Resolve(const Connection::Dial& dial, Io& io, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICHOST;
  const std::string port = std::to_string(dial.port);
  addrinfo* found = nullptr;
  int rc = getaddrinfo(dial.host.c_str(), port.c_str(), &hints, &found);  // an address literal: at once
  // With AI_NUMERICHOST this code means the host is not a numeric address, so a real name lookup
  // is needed.
  if (rc == EAI_NONAME) {
    hints.ai_flags = 0;
    auto lookup = std::make_shared<Lookup>();
    try {
      if (lookup->done < 0) throw std::system_error(errno, std::generic_category());
      // Everything is captured by value, because the detached thread may still be running after
      // Resolve has returned.
      std::thread([lookup, host = dial.host, port, hints] {
        addrinfo* result = nullptr;
        int code = getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
        std::lock_guard lock(lookup->mutex);
        lookup->rc = code;
        lookup->result = result;
        // Written after the result is stored, so whoever wakes on the descriptor finds the result
        // in place.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(lookup->done, &one, sizeof one);
      }).detach();
    } catch (const std::system_error&) {
      rc = getaddrinfo(dial.host.c_str(), port.c_str(), &hints, &found);  // no thread to be had: here
      lookup.reset();
    }
    if (lookup) {
      for (;;) {
        pollfd fds[2] = {{lookup->done, POLLIN, 0}, {dial.stopFd, POLLIN, 0}};
        // A negative stop descriptor is left out by passing a count of 1.
        int n = poll(fds, dial.stopFd >= 0 ? 2 : 1, MillisecondsUntil(dial.deadline));
        if (n < 0 && errno == EINTR) continue;
        if (dial.stopFd >= 0 && fds[1].revents) {
          io = Io::kStopped;
          error = "stopped";
          return Addresses(nullptr, &freeaddrinfo);
        }
        if (n <= 0) {
          io = Io::kTimedOut;
          error = "resolving " + dial.host + " timed out";
          return Addresses(nullptr, &freeaddrinfo);
        }
        break;
      }
      std::lock_guard lock(lookup->mutex);
      rc = lookup->rc;
      // Takes the list out of the lookup, so that its destructor does not free it a second time.
      found = std::exchange(lookup->result, nullptr);
    }
  }
  if (rc != 0) {
    io = Io::kFailed;
    error = "could not resolve host " + dial.host + ": " + gai_strerror(rc);
  }
  return Addresses(found, &freeaddrinfo);
}

}  // namespace

// kOk means only that the operation is worth trying again. A stop is tested before the timeout and
// wins over a ready socket too.
Io Connection::Wait(short events, SteadyTime deadline) const {
  for (;;) {
    pollfd fds[2] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}};
    int n = poll(fds, stopFd_ >= 0 ? 2 : 1, MillisecondsUntil(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Io::kFailed;
    if (stopFd_ >= 0 && fds[1].revents) return Io::kStopped;
    if (n == 0) return Io::kTimedOut;
    return Io::kOk;  // readable, writable, or an error the next call reports
  }
}

std::unique_ptr<Connection> Connection::Open(const Dial& dial, Io& io, std::string& error, bool& peerRefused) {
  const std::string port = std::to_string(dial.port);
  Addresses addresses = Resolve(dial, io, error);
  // Resolve has already set `io` and `error`.
  if (!addresses) return nullptr;
  addrinfo* found = addresses.get();
  io = Io::kFailed;
  int count = 0;
  for (addrinfo* a = found; a; a = a->ai_next) ++count;
  std::string lastFailure = "no address";
  bool refusedAny = false;
  bool triedAny = false;
  for (addrinfo* a = found; a; a = a->ai_next, --count) {
    if (dial.allowPeer && !dial.allowPeer(a->ai_addr)) {
      refusedAny = true;
      continue;
    }
    triedAny = true;
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastFailure = std::strerror(errno);
      continue;
    }
    // From here the connection owns the descriptor, so each `continue` or early return below
    // closes it.
    std::unique_ptr<Connection> c(new Connection(fd, dial.stopFd));
    // This address gets its share of what is left, so one that never answers leaves time for the next.
    const auto now = std::chrono::steady_clock::now();
    // With three addresses and 9 seconds left, the first gets 3 seconds. If it fails at once, the
    // second gets half of the rest, about 4.5, and the last gets whatever remains.
    const SteadyTime until = now + (dial.deadline - now) / std::max(count, 1);
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        lastFailure = std::strerror(errno);
        continue;
      }
      Io waited = c->Wait(POLLOUT, until);
      if (waited == Io::kStopped) {
        io = waited;
        error = "stopped";
        return nullptr;
      }
      if (waited == Io::kTimedOut) {
        lastFailure = "timed out";
        if (std::chrono::steady_clock::now() >= dial.deadline) break;
        continue;
      }
      // Writable says only that the connect has finished; SO_ERROR tells whether it succeeded.
      int soError = 0;
      socklen_t len = sizeof soError;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
      if (soError != 0) {
        lastFailure = std::strerror(soError);
        continue;
      }
    }
    int one = 1;
    // Turns off Nagle's algorithm, so a small request is not held back waiting for an earlier
    // acknowledgement.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    io = Io::kOk;
    return c;
  }
  // True if at least one address was refused, even when others were tried and failed.
  peerRefused = refusedAny;
  if (!triedAny && refusedAny) {
    error = "the host's address is not one this request may reach";
  } else if (lastFailure == "timed out") {
    io = Io::kTimedOut;
    error = "connecting to " + dial.host + " port " + port + " timed out";
  } else {
    error = "could not connect to " + dial.host + " port " + port + ": " + lastFailure;
  }
  return nullptr;
}

Connection::~Connection() {
  // The shutdown writes through the socket, so it has to come before close.
  if (ssl_) {
    api_->SSL_shutdown(ssl_);  // one close_notify, not waited for
    api_->SSL_free(ssl_);
  }
  close(fd_);
}

// Turns the result of a failed TLS call into a wait or an outcome. After kOk the caller must
// repeat the same call. Either direction can be needed whatever the call was, since a TLS read may
// have to write first.
Io Connection::TlsWait(int result, SteadyTime deadline, std::string& error, const char* what) {
  switch (api_->SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ: return Wait(POLLIN, deadline);
    case SSL_ERROR_WANT_WRITE: return Wait(POLLOUT, deadline);
    case SSL_ERROR_ZERO_RETURN: return Io::kClosed;
    case SSL_ERROR_SYSCALL:
      if (errno == 0 || errno == ECONNRESET || errno == EPIPE) {
        api_->ERR_clear_error();
        return Io::kClosed;
      }
      error = std::string(what) + ": " + std::strerror(errno);
      return Io::kFailed;
    default: {
      std::string detail = TlsErrorText(*api_);
      error = std::string(what) + (detail.empty() ? "" : ": " + detail);
      return Io::kFailed;
    }
  }
}

Io Connection::StartTls(const TlsContext& tls, const std::string& host, SteadyTime deadline, std::string& error) {
  api_ = &tls.api();
  ssl_ = api_->SSL_new(tls.context());
  if (!ssl_ || api_->SSL_set_fd(ssl_, fd_) != 1) {
    error = "TLS could not be set up: " + TlsErrorText(*api_);
    return Io::kFailed;
  }
  // Server name indication carries host names only, so an address is not sent and is matched
  // against the certificate's IP entries instead.
  if (IpLiteral(host)) {
    api_->X509_VERIFY_PARAM_set1_ip_asc(api_->SSL_get0_param(ssl_), host.c_str());
  } else {
    api_->SSL_ctrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(host.c_str()));
    api_->SSL_set1_host(ssl_, host.c_str());
  }
  for (;;) {
    int rc = api_->SSL_connect(ssl_);
    if (rc == 1) return Io::kOk;
    // Looked at before the general error, so that a rejected certificate gets its own message.
    // While the handshake is merely waiting for data this is still X509_V_OK and the loop goes on.
    const long verified = api_->SSL_get_verify_result(ssl_);
    if (verified != X509_V_OK) {
      api_->ERR_clear_error();
      error = "the certificate of " + host + " is not trusted: " + api_->X509_verify_cert_error_string(verified);
      return Io::kFailed;
    }
    Io io = TlsWait(rc, deadline, error, "the TLS handshake failed");
    // A close here is a failed setup, so it becomes kFailed.
    if (io == Io::kClosed) {
      error = "the server closed the connection during the TLS handshake";
      return Io::kFailed;
    }
    if (io != Io::kOk) return io;
  }
}

// Returns kOk only when all the data has been taken. After another outcome part of it may already
// have gone, and how much is not reported.
Io Connection::Write(std::string_view data, SteadyTime deadline, std::string& error) {
  while (!data.empty()) {
    if (ssl_) {
      // SSL_write takes an int length, so one call is capped at 1 GiB and the loop sends the rest.
      // On a retry `data` is unchanged, as OpenSSL expects.
      int n = api_->SSL_write(ssl_, data.data(), static_cast<int>(std::min<size_t>(data.size(), 1 << 30)));
      if (n > 0) {
        data.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      Io io = TlsWait(n, deadline, error, "sending failed");
      if (io != Io::kOk) return io;
      continue;
    }
    // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of a SIGPIPE that could end the
    // process.
    ssize_t n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (Io io = Wait(POLLOUT, deadline); io != Io::kOk) return io;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
      return Io::kClosed;
    } else {
      error = std::string("sending failed: ") + std::strerror(errno);
      return Io::kFailed;
    }
  }
  return Io::kOk;
}

// Returns as soon as some bytes arrive, often fewer than `size`. The size must be above 0, since
// recv into an empty buffer returns 0, which is taken as a close.
Io Connection::Read(char* buffer, size_t size, size_t& got, SteadyTime deadline, std::string& error) {
  got = 0;
  for (;;) {
    if (ssl_) {
      // Reads before polling, because TLS may already hold decrypted bytes that poll cannot see on
      // the socket.
      int n = api_->SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(size, 1 << 30)));
      if (n > 0) {
        got = static_cast<size_t>(n);
        return Io::kOk;
      }
      if (Io io = TlsWait(n, deadline, error, "receiving failed"); io != Io::kOk) return io;
      continue;
    }
    ssize_t n = recv(fd_, buffer, size, 0);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return Io::kOk;
    }
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return Io::kClosed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = std::string("receiving failed: ") + std::strerror(errno);
      return Io::kFailed;
    }
    if (Io io = Wait(POLLIN, deadline); io != Io::kOk) return io;
  }
}

bool Connection::Idle() const {
  pollfd fd{fd_, POLLIN, 0};
  // The zero timeout makes this a check without waiting. A failed poll returns -1 and also counts
  // as not idle.
  return poll(&fd, 1, 0) == 0;  // readable now means closed, or bytes no request asked for
}

}  // namespace pelluvia::http
