// The HTTP side of the server: the route table (each route's methods, body limit and whether its
// query may be logged), the checks made on a head before its body is invited, the access log.
#pragma once
#include <httplib.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Catalog.h"
#include "Collector.h"
#include "CrossOrigin.h"
#include "GuardedServer.h"
#include "Reply.h"
#include "ServerConfig.h"
#include "TransferService.h"
#include "storage/Store.h"

namespace pelluvia::server {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

struct Route {
  Handler handler;
  std::vector<std::string> methods{"GET", "HEAD"};
  // Bytes of body the route takes (announced by Content-Length); 0: none. Larger: 413 before
  // the body is invited. Routes with a body are served with httplib having read it into req.body.
  size_t maxBodyBytes = 0;
  bool logQuery = true;  // false when the query carries codes, names or birth dates
};

class HttpFront {
 public:
  HttpFront(const ServerConfig& config, Store& store, Catalog& catalog, TransferService& transfer,
            Collector& collector);
  // Exact path. Call before Run().
  void AddRoute(const std::string& path, Route route);
  // Binds and serves until Stop(). Returns false when the address cannot be bound.
  bool Run();
  void Stop();

  // The client's address: the socket's peer, or a trusted front's X-Real-IP.
  std::string ClientAddress(const httplib::Request& req) const;

 private:
  Verdict Judge(const HeadScan& head) const;
  httplib::Server::HandlerResponse Dispatch(const httplib::Request& req, httplib::Response& res);
  void AddGameRoutes();
  void Log(const httplib::Request& req, const httplib::Response& res);

  const ServerConfig& config_;
  Store& store_;
  Catalog& catalog_;
  TransferService& transfer_;
  Collector& collector_;
  CrossOrigin cors_;
  GuardedServer http_;
  std::unordered_map<std::string, Route> routes_;
};

// Puts a route's answer on the response.
void SendReply(httplib::Response& res, Reply reply);

// Connection and head limits as the configuration gives them.
HubLimits HubLimitsOf(const ServerConfig& config);

}  // namespace pelluvia::server
