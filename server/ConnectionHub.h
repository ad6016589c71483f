// Every open connection is watched, edge-triggered, by one of several epoll sets, each waited on by
// two workers; one worker at a time owns a connection. The owner reads what arrived without
// blocking and serves each whole request (head and any body it may carry) as it is buffered, until
// a read finds the socket empty, so a connection costs no epoll call per request. A turn is
// capped, so a pipelining client takes its turn among the others. Idle, slow and trickling clients
// hold a few kilobytes each, never a thread. An answer the client does not take at once waits in
// the connection's buffer, watched for room, and the worker goes on to the others; the client's
// further requests wait until it has taken it. Refusals that need no route (a head too large or too
// slow, a body too large, too many connections from one address) are answered here, before any
// body is invited, and the connection is drained briefly before it closes so the client reads the
// answer instead of a reset.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "RequestHead.h"
#include <thread>

namespace pelluvia::server {

struct HubLimits {
  HeadLimits head;
  std::chrono::milliseconds headTimeout{5'000};  // first byte of a request to its last (body included)
  std::chrono::milliseconds keepAliveTimeout{5'000};
  std::chrono::milliseconds writeTimeout{5'000};  // an answer waiting for room, from its last progress
  // Answers waiting for slow readers, all told; past it a worker waits for room (up to the write
  // timeout) as it writes, so that many slow readers cannot hold unbounded memory.
  size_t parkedAnswerBytes = size_t{256} << 20;
  size_t keepAliveMaxRequests = 10'000;
  size_t maxConnections = 10'000;
  size_t maxConnectionsPerAddress = 64;
  int listenBacklog = 4'096;
  size_t threads = 32;
};

// The front's answer to a complete head, before its body is read: 0 to serve it (taking a body of
// at most maxBody bytes), else a status to refuse it with.
struct Verdict {
  int status = 0;
  uint64_t maxBody = 0;
  std::string allow;  // for 405
};

class ConnectionHub {
 public:
  using Judge = std::function<Verdict(const HeadScan&)>;
  // Serves the request at the start of `stream`; `last` asks for "Connection: close". Returns
  // false when the connection must close after it.
  using Serve = std::function<bool(httplib::Stream& stream, bool last)>;
  // Refusals made here, for the access log. `path` is empty when the head was unreadable.
  using OnRefused = std::function<void(const std::string& peer, std::string_view method, std::string_view path,
                                       int status)>;

  ConnectionHub(HubLimits limits, Judge judge, Serve serve, OnRefused onRefused);
  ~ConnectionHub();

  // Peers exempt from the per-address cap (a front that carries many clients).
  void SetTrustedPeers(std::vector<std::string> peers) { trusted_ = std::move(peers); }
  // Binds (port 0: any free port). Returns the port, or -1.
  int Bind(const std::string& host, int port);
  // Serves until Stop(): requests in flight are finished, then every connection is closed.
  void Run();
  void Stop();

  // From a handler: close the connection after the response.
  static void CloseAfterResponse();
  // From a handler: when the current request's first byte arrived.
  static std::chrono::steady_clock::time_point RequestStart();

 private:
  struct Connection;
  using ConnectionPtr = std::shared_ptr<Connection>;
  enum class After { kKeep, kClose, kLinger, kParked };

  void Work(int epoll);
  // One turn of a connection the calling worker owns; false once the worker has let go of it.
  bool Turn(const ConnectionPtr& c);
  void Sweep();
  void Accept();
  // The rest run with the connection's own lock held.
  // Reads and serves until the socket is empty (false) or the turn's share is used (true).
  bool OnReadable(Connection& c);
  // Serves the buffered whole requests, at most `budget` of them.
  void Advance(Connection& c, size_t& budget);
  After ServeOne(Connection& c);
  // An answer the socket would not take whole: the rest waits for room, then the connection goes
  // on as `after` says.
  void Park(Connection& c, After after);
  // Sends what the socket takes of a waiting answer; true once all of it has gone.
  bool SendParked(Connection& c);
  void WatchWrites(Connection& c, bool on);
  void Refuse(Connection& c, int status, std::string_view method, std::string_view path, const std::string& allow = {});
  void Linger(Connection& c);
  void Close(Connection& c);
  void Watch(Connection& c);
  void ArmListener();
  bool Trusted(const std::string& peer) const;

  HubLimits limits_;
  Judge judge_;
  Serve serve_;
  OnRefused onRefused_;
  std::vector<std::string> trusted_;
  int listener_ = -1;
  std::vector<int> epolls_;
  int wake_ = -1;  // eventfd, readable once Stop() was called: wakes every worker
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> parkedBytes_{0};
  std::mutex mutex_;  // the tables below; taken after a connection's lock, never before
  std::unordered_map<uint64_t, ConnectionPtr> connections_;
  std::unordered_map<std::string, size_t> perAddress_;
  uint64_t nextId_ = 2;
  bool listenerRegistered_ = false;
  bool listenerArmed_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace pelluvia::server
