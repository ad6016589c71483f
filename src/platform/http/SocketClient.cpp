/*
 * Performs HTTP requests over its own sockets on a small set of worker threads. Submit queues a
 * request and may start a worker; the worker runs Perform without the lock and files the reply,
 * and its callback waits for Poll. Perform follows redirects, with one Exchange for each address,
 * which takes a kept connection or dials a new one, writes the request and feeds a ReplyParser.
 * Workers share the TLS context and the kept connections through Shared, under mutexes separate
 * from the queue's. Destruction must stop and join the workers before it releases what they use.
 */
#include "platform/http/SocketClient.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http/Connection.h"
#include "platform/http/FinishedReplies.h"
#include "platform/http/ProxySettings.h"
#include "platform/http/ReplyParser.h"
#include "platform/http/Url.h"

namespace pelluvia::http {
namespace {

using std::chrono::steady_clock;
constexpr int kMaxRedirects = 10;
constexpr size_t kMaxIdleConnections = 4;

// A limit above 1e8 seconds also counts as none, since the conversion to clock ticks could
// overflow on huge values.
SteadyTime After(SteadyTime from, double seconds) {
  // Zero or less: no limit of its own, as curl took it.
  if (seconds <= 0 || seconds > 1e8) return SteadyTime::max();
  return from + std::chrono::duration_cast<steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// The colon must follow the name directly, so "Accept-Language: ja" is not a match for "accept".
bool SameName(std::string_view line, std::string_view lowerName) {
  if (line.size() <= lowerName.size() || line[lowerName.size()] != ':') return false;
  for (size_t i = 0; i < lowerName.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != lowerName[i]) return false;
  return true;
}

// Entries must match exactly and blanks are not trimmed: "http,https" allows both schemes, "https"
// alone does not allow "http".
bool Allows(std::string_view protocols, std::string_view scheme) {
  while (!protocols.empty()) {
    size_t comma = protocols.find(',');
    if (protocols.substr(0, comma) == scheme) return true;
    if (comma == std::string_view::npos) break;
    protocols.remove_prefix(comma + 1);
  }
  return false;
}

// A broken connection's write would otherwise end the process (OpenSSL writes without MSG_NOSIGNAL).
class NoSigpipe {
 public:
  NoSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old_);
  }
  ~NoSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    timespec none{0, 0};
    // Takes any SIGPIPE still pending without waiting. Restoring the old mask first would deliver
    // it.
    while (sigtimedwait(&pipe, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoSigpipe(const NoSigpipe&) = delete;
  NoSigpipe& operator=(const NoSigpipe&) = delete;

 private:
  sigset_t old_;
};

// What the transfers of one client share: the stop descriptor, TLS set up once, kept connections.
struct Shared {
  int stopFd = -1;
  std::string extraCaFile;

  std::mutex tlsMutex;
  // Set after the first attempt, good or bad, so a failed set-up is not repeated and later
  // requests get the same tlsError.
  bool tlsTried = false;
  std::unique_ptr<TlsContext> tls;
  std::string tlsError;

  std::mutex poolMutex;
  // Keyed by scheme, authority and proxy, oldest first. A connection in use is not in here, so no
  // two exchanges can share one.
  std::deque<std::pair<std::string, std::unique_ptr<Connection>>> idle;

  const TlsContext* Tls(std::string& error) {
    std::lock_guard lock(tlsMutex);
    if (!tlsTried) tls = TlsContext::Make(extraCaFile, tlsError);
    tlsTried = true;
    if (!tls) error = tlsError;
    return tls.get();
  }

  std::unique_ptr<Connection> Take(const std::string& key) {
    std::lock_guard lock(poolMutex);
    for (auto it = idle.begin(); it != idle.end();) {
      if (it->first != key) {
        ++it;
        continue;
      }
      std::unique_ptr<Connection> c = std::move(it->second);
      it = idle.erase(it);
      if (c->Idle()) return c;  // else the server closed it meanwhile
    }
    return nullptr;
  }

  void Keep(std::string key, std::unique_ptr<Connection> c) {
    std::lock_guard lock(poolMutex);
    idle.emplace_back(std::move(key), std::move(c));
    // With four kept already, the fifth pushes out the one kept longest ago, whatever its key.
    if (idle.size() > kMaxIdleConnections) idle.pop_front();
  }
};

// One request and reply on one connection, the connection made or reused as needed.
struct Exchange {
  const Request& request;
  Shared& shared;
  // For the whole transfer: Perform passes the same one for every redirect.
  SteadyTime deadline;
  std::unique_ptr<ReplyParser> reply;
  Io io = Io::kOk;
  std::string error;
  bool peerRefused = false;
  size_t received = 0;

  Exchange(const Request& r, Shared& s, SteadyTime d) : request(r), shared(s), deadline(d) {}

  std::unique_ptr<Connection> Dial(const Url& url, const std::optional<Proxy>& proxy) {
    Connection::Dial dial;
    dial.host = proxy ? proxy->host : url.host;
    dial.port = proxy ? proxy->port : url.port;
    // One limit covers the connect, the proxy tunnel and the TLS handshake together, and it cannot
    // outlast the transfer's own deadline.
    dial.deadline = std::min(deadline, After(steady_clock::now(), request.connectTimeoutSec));
    dial.stopFd = shared.stopFd;
    dial.allowPeer = request.allowPeer;
    std::unique_ptr<Connection> c = Connection::Open(dial, io, error, peerRefused);
    if (!c) return nullptr;
    if (url.scheme != "https") return c;
    // The tunnel must stand before TLS starts, as the handshake is with the host and not with the
    // proxy.
    if (proxy && !Tunnel(*c, url, dial.deadline)) return nullptr;
    const TlsContext* tls = shared.Tls(error);
    if (!tls) {
      io = Io::kFailed;
      return nullptr;
    }
    io = c->StartTls(*tls, url.host, dial.deadline, error);
    if (io == Io::kTimedOut) error = "the TLS handshake with " + url.host + " timed out";
    return io == Io::kOk ? std::move(c) : nullptr;
  }

  // CONNECT through the proxy; the TLS session then runs end to end with the host.
  bool Tunnel(Connection& c, const Url& url, SteadyTime until) {
    const std::string target = url.Authority(true);
    io = c.Write("CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n", until, error);
    // Bodyless, so the answer is done at the end of its head and the cap of 0 never comes into
    // play.
    ReplyParser answer(0, true);
    char buffer[4096];
    while (io == Io::kOk && !answer.done() && !answer.failed()) {
      size_t got = 0;
      io = c.Read(buffer, 1, got, until, error);  // byte by byte: what follows the head belongs to TLS
      if (io == Io::kOk) answer.Feed(std::string_view(buffer, got));
    }
    if (io == Io::kClosed) answer.Closed();
    if (io == Io::kOk && answer.done() && answer.status() / 100 == 2) return true;
    if (io == Io::kOk || io == Io::kClosed) {
      io = Io::kFailed;
      error = answer.failed() ? "the proxy's answer to CONNECT: " + answer.error()
                              : "the proxy refused the tunnel to " + target + ": " + std::to_string(answer.status()) +
                                    " " + answer.phrase();
    } else if (io == Io::kTimedOut) {
      error = "the proxy's tunnel to " + target + " timed out";
    }
    return false;
  }

  std::string RequestText(const Url& url, bool viaProxy, const std::string* body,
                          const std::vector<std::string>& lines) const {
    // A caller's line replaces the default of that name. "Accept:" alone counts as given here and
    // is dropped below, so no Accept header goes out.
    auto given = [&](std::string_view name) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return SameName(l, name); });
    };
    std::string text = (body ? "POST " : "GET ") + (viaProxy ? url.ToString() : url.target) + " HTTP/1.1\r\n";
    if (!given("host")) text += "Host: " + url.Authority() + "\r\n";
    if (!given("accept")) text += "Accept: */*\r\n";
    if (body) {
      if (!given("content-type")) text += "Content-Type: " + request.contentType + "\r\n";
      text += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    }
    for (const std::string& line : lines) {
      // "Name:" alone asks for the header not to be sent; a line break would start a header of its own.
      size_t colon = line.find(':');
      if (colon == std::string::npos || colon == 0 || line.find_first_of("\r\n") != std::string::npos) continue;
      if (line.find_first_not_of(" \t", colon + 1) == std::string::npos) continue;
      if (SameName(line, "content-length")) continue;
      text += line + "\r\n";
    }
    text += "\r\n";
    if (body) text += *body;
    return text;
  }

  // False with `error` set when no reply came.
  bool Run(const Url& url, const std::string* body, const std::vector<std::string>& lines) {
    std::optional<Proxy> proxy;
    if (!request.allowPeer) {  // a proxy would be the peer checked instead of the host
      proxy = ProxyFor(url, error);
      if (!error.empty()) return false;
    }
    // Includes the proxy, so that a connection made through one is not reused for a direct request
    // or another proxy.
    const std::string key = url.scheme + "://" + url.Authority(true) +
                            (proxy ? " via " + proxy->host + ":" + std::to_string(proxy->port) : "");
    const std::string text = RequestText(url, proxy && url.scheme == "http", body, lines);
    // A second pass happens only after a reused connection proved dead, and it always dials, so it
    // cannot repeat again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::unique_ptr<Connection> c = attempt == 0 ? shared.Take(key) : nullptr;
      const bool reused = c != nullptr;
      if (!c) c = Dial(url, proxy);
      if (!c) return false;
      reply = std::make_unique<ReplyParser>(request.maxBytes, false);
      received = 0;
      error.clear();
      io = c->Write(text, deadline, error);
      char buffer[16 * 1024];
      while (io == Io::kOk && !reply->done() && !reply->failed()) {
        size_t got = 0;
        io = c->Read(buffer, sizeof buffer, got, deadline, error);
        if (io != Io::kOk) break;
        received += got;
        reply->Feed(std::string_view(buffer, got));
      }
      // A kept connection the server closed meanwhile: once more on a new one.
      if (reused && io == Io::kClosed && received == 0) continue;
      if (io == Io::kClosed) {
        reply->Closed();
        // The parser now decides: a body that runs to the close is complete, while any other
        // unfinished reply has failed.
        io = Io::kOk;
      }
      if (io != Io::kOk) return false;
      if (reply->failed()) {
        error = reply->error();
        return false;
      }
      // Kept only after a complete reply whose framing leaves the connection usable; otherwise `c`
      // is dropped on return.
      if (reply->reusable() && shared.stopFd >= 0) shared.Keep(key, std::move(c));
      return true;
    }
    return false;
  }
};

Response Perform(const Request& request, Shared& shared) {
  const SteadyTime start = steady_clock::now();
  const SteadyTime deadline = After(start, request.timeoutSec);
  auto elapsedMs = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count();
  };
  Response r;
  std::string url = request.url;
  // Points into the request, which outlives the loop; null means GET, and once a redirect sets it
  // null it stays so.
  const std::string* body = request.postBody ? &*request.postBody : nullptr;
  // A copy, as credentials are erased from it when a redirect changes scheme, host or port; they
  // stay out even if a later one leads back.
  std::vector<std::string> lines = request.headers;
  std::optional<Url> previous;
  for (int redirects = 0;; ++redirects) {
    std::string scheme;
    std::optional<Url> split = SplitUrl(url, &scheme);
    if (!split) {
      r.error = scheme.empty() || scheme == "http" || scheme == "https"
                    ? "the address is not a well-formed web address"
                    : "\"" + scheme + "\" addresses are not fetched";
      return r;
    }
    if (!Allows(request.protocols, split->scheme)) {
      r.error = previous ? "redirected to an " + split->scheme + " address, which this request may not use"
                         : split->scheme + " addresses may not be used for this request";
      return r;
    }
    // Credentials given for one host are not handed to another it redirects to.
    if (previous && (previous->host != split->host || previous->port != split->port || previous->scheme != split->scheme))
      std::erase_if(lines, [](const std::string& l) { return SameName(l, "authorization") || SameName(l, "cookie"); });
    Exchange exchange{request, shared, deadline};
    const bool answered = exchange.Run(*split, body, lines);
    ReplyParser* reply = exchange.reply.get();
    if (reply) r.status = reply->status();
    if (!answered) {
      r.peerRefused = exchange.peerRefused && !reply;
      // A reply object means a connection was made, so the byte count says something; without one,
      // a more exact text from Dial or Tunnel is preferred.
      if (exchange.io == Io::kTimedOut && reply) {
        r.error = "the transfer timed out after " + std::to_string(elapsedMs()) + " ms with " +
                  std::to_string(exchange.received) + " bytes received";
      } else if (exchange.io == Io::kTimedOut && exchange.error.empty()) {
        r.error = "the transfer timed out after " + std::to_string(elapsedMs()) + " ms";
      } else {
        r.error = exchange.error.empty() ? "the transfer failed" : exchange.error;
      }
      // A failed reply still passes on its headers once the head was complete, for example when
      // the body went over the cap.
      if (reply && reply->headDone()) r.headers = std::move(reply->headers());
      return r;
    }
    const long status = reply->status();
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (request.followRedirects && redirect && !reply->location().empty()) {
      // `redirects` counts those already followed: the tenth passes as 9 + 1, the eleventh fails
      // as 10 + 1.
      if (redirects + 1 > kMaxRedirects) {
        r.error = "more than " + std::to_string(kMaxRedirects) + " redirects";
        return r;
      }
      url = ResolveLocation(*split, reply->location());
      // The web's custom: a redirected POST becomes a GET, unless 307 or 308 ask for the same method.
      if (status == 301 || status == 302 || status == 303) body = nullptr;
      previous = split;
      continue;
    }
    r.headers = std::move(reply->headers());
    r.body = std::move(reply->body());
    // The error makes ok() false, but body and headers are still handed over.
    if (status >= 400) r.error = std::to_string(status) + " " + (reply->phrase().empty() ? StandardPhrase(status) : reply->phrase());
    break;
  }
  // Runs on the worker's thread, or the caller's in Fetch, before the reply is handed over.
  Decode(request, r);
  return r;
}

}  // namespace

struct SocketClient::Impl {
  Options options;
  Shared shared;
  int stopPipe[2] = {-1, -1};

  // Guards the queue, the replies, the counters and `stopping`; it is released while a transfer
  // runs.
  std::mutex mutex;
  std::condition_variable work;
  std::deque<std::pair<Request, std::function<void(Response)>>> queue;  // waiting for a worker
  FinishedReplies replies;
  // Compared with the queue's length in Submit: with two workers allowed, two quick requests find
  // 0 waiting against 1 and then 2 queued and start a thread each; a third starts none, as two
  // exist.
  int waitingWorkers = 0;
  bool stopping = false;
  std::vector<std::thread> workers;  // started as requests need them

  void Run() {
    NoSigpipe quiet;
    std::unique_lock lock(mutex);
    for (;;) {
      ++waitingWorkers;
      work.wait(lock, [&] { return stopping || !queue.empty(); });
      --waitingWorkers;
      if (stopping) return;
      auto [request, onDone] = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      Response response = Perform(request, shared);
      lock.lock();
      // A reply that finishes during shutdown is dropped without its callback.
      if (stopping) return;
      replies.Finish(std::move(onDone), std::move(response));
    }
  }
};

SocketClient::SocketClient(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->shared.extraCaFile = impl_->options.extraCaFile;
  if (pipe2(impl_->stopPipe, O_CLOEXEC) == 0) impl_->shared.stopFd = impl_->stopPipe[0];
}

SocketClient::~SocketClient() {
  {
    // Set under the lock, so a worker cannot check the condition, miss the change and then sleep
    // through the notification.
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->work.notify_all();
  if (impl_->stopPipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t n = write(impl_->stopPipe[1], &byte, 1);  // wakes every wait at once
  }
  // Workers use the pipe, the pool and the mutex, so all of them must have ended before anything
  // is released.
  for (std::thread& t : impl_->workers) t.join();
  impl_->shared.idle.clear();
  for (int fd : impl_->stopPipe)
    if (fd >= 0) close(fd);
}

void SocketClient::Submit(Request request, std::function<void(Response)> onDone) {
  // The defaults join the request's own lines and are treated as the caller's, so one of them can
  // replace a built-in header.
  request.headers.insert(request.headers.end(), defaultHeaders_.begin(), defaultHeaders_.end());
  std::lock_guard lock(impl_->mutex);
  impl_->queue.emplace_back(std::move(request), std::move(onDone));
  impl_->replies.Submitted();
  // Threads start with the first requests: a game that asks nothing has none.
  if (impl_->waitingWorkers < static_cast<int>(impl_->queue.size()) &&
      static_cast<int>(impl_->workers.size()) < std::max(impl_->options.workers, 1))
    impl_->workers.emplace_back([impl = impl_.get()] { impl->Run(); });
  // A thread started just above may not be waiting yet and miss this, but it checks the queue
  // before it sleeps.
  impl_->work.notify_one();
}

void SocketClient::Poll() { impl_->replies.Poll(impl_->mutex); }

bool SocketClient::WaitIdle(double timeoutSec) { return impl_->replies.WaitIdle(impl_->mutex, timeoutSec); }

Response SocketClient::Fetch(const Request& request, const Options& options) {
  NoSigpipe quiet;
  // Private to this call: TLS is set up anew and stopFd is -1, so no connection is kept.
  Shared shared;
  shared.extraCaFile = options.extraCaFile;
  return Perform(request, shared);
}

std::unique_ptr<Client> MakeClient() {
  SocketClient::Options options;
  if (const char* file = std::getenv("PELLUVIA_CA_FILE")) options.extraCaFile = file;
  return std::make_unique<SocketClient>(std::move(options));
}

}  // namespace pelluvia::http
