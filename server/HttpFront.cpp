/*
 * Serves HTTP from a table keyed by exact path, which decides the methods and body size a request
 * may bring, the handler that answers it and whether its query is logged. Judge checks a request's
 * head against the table; Dispatch, run by httplib before its own routing, then calls the handler
 * or leaves the request to the library, which reads the body and calls the same handler. Handlers
 * turn parameters into calls on the catalog, transfer service and collector, and SendReply puts
 * the Reply on the response. The table has no lock, so it must be filled before Run and only read
 * while serving.
 */
#include "HttpFront.h"

#include <arpa/inet.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>

#include "AccessLog.h"
#include "CollectRules.h"
#include "InputRules.h"
#include "OtherAppsPage.h"

namespace pelluvia::server {
namespace {

using httplib::Request;
using httplib::Response;
using Handled = httplib::Server::HandlerResponse;

// Near misses ("/dataTransfer_get/") may carry a code as well: their queries stay out of the log too.
bool MayCarryCodes(const std::string& path) { return path.rfind("/dataTransfer", 0) == 0; }
const std::string kUnknownAddress = "-";  // a request that failed before its peer was read

// Null means the parameter is absent, which differs from present but empty. The pointer leads into
// the request and must not outlive it.
const std::string* Param(const Request& req, const char* key) {
  auto it = req.params.find(key);
  return it == req.params.end() ? nullptr : &it->second;
}

void Send(Response& res, Reply reply) { SendReply(res, std::move(reply)); }

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// Stands in for paths missing from the table: a GET there passes Judge and ends as 404, while a
// POST gets 405.
const std::vector<std::string> kDefaultMethods{"GET", "HEAD"};

// The appid, osname and version of a query; false when one is longer than the game ever sends.
bool ReadQuery(const Request& req, NoticeQuery& query) {
  // Paired with keys by index, so a new parameter needs an entry in both arrays and a larger loop
  // bound.
  std::string* fields[] = {&query.appid, &query.osname, &query.version};
  const char* keys[] = {"appid", "osname", "version"};
  for (int i = 0; i < 3; ++i) {
    if (const std::string* v = Param(req, keys[i])) {
      // Exactly 64 bytes pass, 65 fail. Fields before the long one are already filled by then, so
      // a caller must drop the query on false.
      if (v->size() > kMaxQueryValueBytes) return false;
      *fields[i] = *v;
    }
  }
  return true;
}

}  // namespace

void SendReply(httplib::Response& res, Reply reply) {
  res.status = reply.status;
  if (reply.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
  // A shared body wins over body. It is const and may have other holders, so it is not moved from.
  if (reply.sharedBody) {
    res.set_content(*reply.sharedBody, reply.contentType.c_str());
  } else {
    res.set_content(std::move(reply.body), reply.contentType.c_str());
  }
}

HubLimits HubLimitsOf(const ServerConfig& config) {
  HubLimits limits;
  limits.head.maxHeaders = config.maxHeaders;
  // The head limit counts from the first byte of the request, so the request line's allowance is
  // added to the configured header bytes: 8192 for headers and 4096 for the line would make 12288.
  limits.head.maxHeadBytes = config.maxHeaderBytes + limits.head.maxRequestLine;
  limits.headTimeout = std::chrono::milliseconds(config.headerTimeoutMs);
  limits.writeTimeout = std::chrono::seconds(config.writeTimeoutSec);
  limits.keepAliveTimeout = std::chrono::seconds(config.keepAliveTimeoutSec);
  limits.keepAliveMaxRequests = config.keepAliveMaxRequests;
  limits.maxConnections = config.maxConnections;
  limits.maxConnectionsPerAddress = config.maxConnectionsPerAddress;
  limits.listenBacklog = config.backlog;
  limits.threads = config.threads;
  return limits;
}

// Config, store, catalog, transfer and collector are kept by reference and must outlive this
// object. The callbacks given to http_ capture this and read routes_, which is constructed after
// http_, so none may run before the constructor ends.
HttpFront::HttpFront(const ServerConfig& config, Store& store, Catalog& catalog, TransferService& transfer,
                     Collector& collector)
    : config_(config),
      store_(store),
      catalog_(catalog),
      transfer_(transfer),
      collector_(collector),
      cors_(config.webOrigins),
      http_(
          HubLimitsOf(config), [this](const HeadScan& head) { return Judge(head); },
          [this](const std::string& peer, std::string_view method, std::string_view path, int status) {
            // Only peer, method, path and status are known here, so the line is written without a
            // query and with zero bytes and zero time.
            if (!config_.accessLog) return;
            WriteAccessLine(peer, std::string(method), std::string(path), nullptr, status, 0, 0.0);
          }) {
  http_.SetTrustedPeers(config.trustedProxies);
  http_.set_tcp_nodelay(true);
  // Only for the Keep-Alive header: the connection hub enforces both.
  http_.set_keep_alive_max_count(config.keepAliveMaxRequests);
  http_.set_keep_alive_timeout(config.keepAliveTimeoutSec);
  http_.set_payload_max_length(0);
  http_.set_pre_routing_handler([this](const Request& req, Response& res) { return Dispatch(req, res); });
  if (config.accessLog) http_.set_logger([this](const Request& req, const Response& res) { Log(req, res); });
  // An exception that leaves a handler becomes a plain 500; its text is not sent to the client.
  http_.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("server error\n", "text/plain; charset=utf-8");
  });
  // Must follow set_payload_max_length(0), which would otherwise wipe the limit AddRoute derives
  // from the routes.
  AddGameRoutes();
}

void HttpFront::AddRoute(const std::string& path, Route route) {
  // The wrapping comes before the registration below, so the copy handed to the library sets the
  // cross-origin headers as well.
  if (cors_.enabled())
    route.handler = [this, handler = std::move(route.handler)](const Request& req, Response& res) {
      cors_.Decorate(req, res);
      handler(req, res);
    };
  // The library takes the path as a regular expression, so special characters are escaped: in
  // "/a.b" an unescaped dot would match any character.
  if (route.maxBodyBytes > 0) {
    // The library reads the body (already buffered by the hub) and calls these handlers.
    const std::string pattern = std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    // Dispatch leaves every method but GET, HEAD and OPTIONS on a body route to the library, so a
    // route taking another one needs a registration here.
    for (const std::string& method : route.methods) {
      if (method == "POST") http_.Post(pattern, route.handler);
      if (method == "PUT") http_.Put(pattern, route.handler);
    }
  }
  routes_[path] = std::move(route);
  // The library has one payload limit for all routes, so it gets the largest; the limit of the
  // single route travels in Judge's verdict.
  size_t largest = 0;
  for (const auto& [p, r] : routes_) largest = std::max(largest, r.maxBodyBytes);
  http_.set_payload_max_length(largest);
}

Verdict HttpFront::Judge(const HeadScan& head) const {
  const std::string path(head.path);
  auto route = routes_.find(path);
  const std::vector<std::string>& methods = route == routes_.end() ? kDefaultMethods : route->second.methods;
  // Routes need not list OPTIONS, so a preflight has to pass before the method check, which would
  // answer 405.
  if (head.method == "OPTIONS" && cors_.enabled() && route != routes_.end()) return {0, 0, {}};  // a preflight
  if (std::find(methods.begin(), methods.end(), head.method) == methods.end()) {
    // The verdict names the methods that would work: a POST to "/health" gives 405 with "GET,
    // HEAD".
    return {405, 0, Join(methods)};
  }
  return {0, route == routes_.end() ? 0 : route->second.maxBodyBytes, {}};
}

// Handled ends the library's processing, Unhandled lets it go on to its own routes. The body has
// not been read at this point, so a route that needs it cannot be called from here.
Handled HttpFront::Dispatch(const Request& req, Response& res) {
  auto route = routes_.find(req.path);
  if (route == routes_.end()) return Handled::Unhandled;  // the library answers 404
  if (req.method == "OPTIONS") {
    cors_.AnswerPreflight(req, res, route->second.methods);
    return Handled::Handled;
  }
  if (route->second.maxBodyBytes > 0 && req.method != "GET" && req.method != "HEAD") {
    return Handled::Unhandled;  // the library reads the body, then calls the route
  }
  // Methods are not checked again: this relies on Judge having refused those the route does not
  // list.
  route->second.handler(req, res);
  return Handled::Handled;
}

void HttpFront::AddGameRoutes() {
  AddRoute("/", {[this](const Request& req, Response& res) {
    NoticeQuery query;
    if (!ReadQuery(req, query)) return Send(res, Reply::Text(400, "bad request\n"));
    Reply reply;
    reply.sharedBody = catalog_.Notices(query);
    Send(res, std::move(reply));
  }});
  AddRoute("/houseAds_index", {[this](const Request& req, Response& res) {
    NoticeQuery query;
    if (!ReadQuery(req, query)) return Send(res, Reply::Text(400, "bad request\n"));
    Reply reply;
    reply.sharedBody = catalog_.HouseAds(query);
    Send(res, std::move(reply));
  }});
  AddRoute("/adType_index", {[this](const Request& req, Response& res) {
    const std::string* appid = Param(req, "appid");
    if (appid && appid->size() > kMaxQueryValueBytes) return Send(res, Reply::Text(400, "bad request\n"));
    Reply reply;
    reply.sharedBody = catalog_.AdType(appid ? *appid : std::string());
    Send(res, std::move(reply));
  }});
  // GET only: a HEAD would issue or redeem a code whose answer the client never sees.
  AddRoute("/dataTransfer_add", {[this](const Request& req, Response& res) {
    // The header's value is empty both when it is missing and when it is blank, so a null pointer
    // marks the missing case. The named local keeps the string alive during the call.
    const std::string language = req.get_header_value("Accept-Language");
    Send(res, transfer_.Issue(ClientAddress(req), Param(req, "name"), Param(req, "date_text"), Param(req, "user_id"),
                              Param(req, "issuer_key"), req.has_header("Accept-Language") ? &language : nullptr));
  }, {"GET"}, 0, false});
  // The final false keeps the code and key in the query out of the access log.
  AddRoute("/dataTransfer_get", {[this](const Request& req, Response& res) {
    Send(res, transfer_.Redeem(ClientAddress(req), Param(req, "code"), Param(req, "request_key")));
  }, {"GET"}, 0, false});
  AddRoute("/redirect_otherapps", {[this](const Request& req, Response& res) {
    if (!config_.otherAppsUrl.empty()) return res.set_redirect(config_.otherAppsUrl, 302);
    // Without an address of its own the maker's apps are shown here, from the house-ad list.
    NoticeQuery query;
    if (!ReadQuery(req, query)) return Send(res, Reply::Text(400, "bad request\n"));
    Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.sharedBody = catalog_.OtherAppsPage(query, PrefersJapanese(req.get_header_value("Accept-Language")));
    // Matches what the page contains: ad pictures from http(s) addresses and one inline style
    // block. A script or font added to the page would be blocked until this policy allows it.
    res.set_header("Content-Security-Policy", "default-src 'none'; img-src http: https:; style-src 'unsafe-inline'");
    res.set_header("X-Content-Type-Options", "nosniff");
    // The wording depends on this header, so a cache must not give one language's page to readers
    // of another.
    res.set_header("Vary", "Accept-Language");
    Send(res, std::move(reply));
  }});
  AddRoute("/mp/collect", {[this](const Request& req, Response& res) {
    Send(res, collector_.Collect(ClientAddress(req), req.body, static_cast<int64_t>(std::time(nullptr))));
  }, {"POST"}, kMaxCollectBodyBytes});
  AddRoute("/health", {[this](const Request&, Response& res) {
    try {
      // The revision itself is ignored; the call only shows that the store answers. Its exception
      // is caught here to give 503 instead of the general 500.
      store_.Revision();
      Send(res, Reply::Text(200, "ok\n"));
    } catch (const std::exception& error) {
      spdlog::error("health: store unreachable: {}", error.what());
      Send(res, Reply::Text(503, "store unreachable\n"));
    }
  }});
}

std::string HttpFront::ClientAddress(const Request& req) const {
  const auto& trusted = config_.trustedProxies;
  // Any client can send X-Real-IP, so it counts only when the socket's peer is listed as a proxy,
  // compared as exact text.
  if (trusted.empty() || std::find(trusted.begin(), trusted.end(), req.remote_addr) == trusted.end()) {
    return req.remote_addr;
  }
  // The front overwrites this header with the address it saw; take it only if it is an address.
  const std::string forwarded = req.get_header_value("X-Real-IP");
  unsigned char buffer[sizeof(in6_addr)];
  // A missing header reads as empty and a comma-separated list is no single address; both fail the
  // two parses and leave the peer's address.
  if (inet_pton(AF_INET, forwarded.c_str(), buffer) == 1 || inet_pton(AF_INET6, forwarded.c_str(), buffer) == 1) {
    return forwarded;
  }
  return req.remote_addr;
}

void HttpFront::Log(const Request& req, const Response& res) {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - GuardedServer::RequestStart()).count();
  auto route = routes_.find(req.path);
  // A known route decides for itself; an unknown path is judged by its prefix, so a mistyped
  // "/dataTransfer_got" is logged without its query.
  const bool logQuery = route == routes_.end() ? !MayCarryCodes(req.path) : route->second.logQuery;
  // Both choices are existing strings, so the reference binds to one of them without a copy.
  const std::string& address = req.remote_addr.empty() ? kUnknownAddress : req.remote_addr;
  WriteAccessLine(address, req.method, req.path, logQuery ? &req.params : nullptr, res.status, res.body.size(), ms);
}

bool HttpFront::Run() {
  // The port logged below is the one Bind returned, not the configured one.
  const int port = http_.Bind(config_.host, config_.port);
  if (port < 0) return false;
  spdlog::info("listening on {}:{}", config_.host, port);
  http_.Listen();
  return true;
}

void HttpFront::Stop() { http_.Stop(); }

}  // namespace pelluvia::server
