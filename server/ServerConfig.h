// Everything `pelluvia-server` is told on its command line or through its environment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HitForwarder.h"
#include "TransferService.h"
#include "push/PushSettings.h"

namespace pelluvia::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8765;
  // Threads serving whole requests; connections wait for theirs on one event thread, not in a
  // thread each.
  size_t threads = 32;
  int backlog = 4096;  // the kernel's queue of connections not yet accepted
  size_t maxConnections = 10'000;
  size_t maxConnectionsPerAddress = 64;  // trusted fronts are exempt
  int headerTimeoutMs = 5'000;  // a client has this long to send a request's head (and body)
  int writeTimeoutSec = 5;
  int keepAliveTimeoutSec = 5;
  size_t keepAliveMaxRequests = 10'000;
  size_t maxHeaders = 64;
  size_t maxHeaderBytes = 16 * 1024;
  int refreshMs = 1000;  // how often the published content is checked for changes
  std::string otherAppsUrl;
  bool accessLog = true;
  // Peers whose X-Real-IP header names the client (the nginx front). Nobody else's is read.
  std::vector<std::string> trustedProxies;
  TransferLimits limits;
  int collectPerMinute = 120;  // page-view requests per client address per minute (0: no limit)
  int pageViewFlushMs = 1000;  // how often counted page views are added to the store
  ForwardSettings forward;     // forwarding of page views to the web analytics service
  PushSettings push;           // reminders for the browser game by Web Push
  std::string webDir;          // the browser build served under /play/ (empty: none)
  // Origins of pages served elsewhere that may call the routes (CORS); the server's own needs none.
  std::vector<std::string> webOrigins;
};

// "host:port", "[v6]:port" or ":port". False when it is none of these.
bool ParseListen(const std::string& text, std::string& host, int& port);

}  // namespace pelluvia::server
