// The HTTP side of the server: guards run before routing, the routes, the access log, the pool.
#pragma once
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Catalog.h"
#include "Collector.h"
#include "GuardedServer.h"
#include "ServerConfig.h"
#include "TransferService.h"
#include "storage/Store.h"

namespace pelluvia::server {

class HttpFront {
 public:
  HttpFront(const ServerConfig& config, Store& store, Catalog& catalog, TransferService& transfer,
            Collector& collector);
  // Binds and serves until Stop(). Returns false when the address cannot be bound.
  bool Run();
  void Stop();

 private:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  httplib::Server::HandlerResponse Guard(const httplib::Request& req, httplib::Response& res);
  // Whether a POST may go on to have its body read; when not, `res` holds the refusal.
  bool AdmitBody(const httplib::Request& req, httplib::Response& res);
  void Route();
  void Log(const httplib::Request& req, const httplib::Response& res);
  std::string ClientAddress(const httplib::Request& req) const;

  const ServerConfig& config_;
  Store& store_;
  Catalog& catalog_;
  TransferService& transfer_;
  Collector& collector_;
  GuardedServer http_;
  // Every route is an exact path: looked up here instead of the library's regular expressions.
  std::unordered_map<std::string, Handler> routes_;
  // The routes that take a body, with the largest body each accepts; the body is read only after
  // its declared length was found within that.
  struct PostRoute {
    size_t maxBody;
    Handler handler;
  };
  std::unordered_map<std::string, PostRoute> postRoutes_;
};

}  // namespace pelluvia::server
