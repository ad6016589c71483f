#include "HttpFront.h"

#include <arpa/inet.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include <chrono>
#include <ctime>

#include "AccessLog.h"
#include "BoundedTaskQueue.h"
#include "CollectRules.h"
#include "InputRules.h"
#include "OtherAppsPage.h"

namespace pelluvia::server {
namespace {

using httplib::Request;
using httplib::Response;
using Handled = httplib::Server::HandlerResponse;

bool IsTransferRoute(const std::string& path) { return path == "/dataTransfer_add" || path == "/dataTransfer_get"; }
// Near misses ("/dataTransfer_get/") may carry a code as well: their queries stay out of the log too.
const std::string kUnknownAddress = "-";  // a request that failed before its peer was read

bool MayCarryCodes(const std::string& path) { return path.rfind("/dataTransfer", 0) == 0; }

const std::string* Param(const Request& req, const char* key) {
  auto it = req.params.find(key);
  return it == req.params.end() ? nullptr : &it->second;
}

void Send(Response& res, Reply reply) {
  res.status = reply.status;
  if (reply.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
  if (reply.sharedBody) {
    res.set_content(*reply.sharedBody, reply.contentType.c_str());
  } else {
    res.set_content(std::move(reply.body), reply.contentType.c_str());
  }
}

Handled Refuse(Response& res, int status, const char* text) {
  res.status = status;
  res.set_header("Connection", "close");
  GuardedServer::CloseAfterResponse();
  res.set_content(text, "text/plain; charset=utf-8");
  return Handled::Handled;
}

// The appid, osname and version of a query; false when one is longer than the game ever sends.
bool ReadQuery(const Request& req, NoticeQuery& query) {
  std::string* fields[] = {&query.appid, &query.osname, &query.version};
  const char* keys[] = {"appid", "osname", "version"};
  for (int i = 0; i < 3; ++i) {
    if (const std::string* v = Param(req, keys[i])) {
      if (v->size() > kMaxQueryValueBytes) return false;
      *fields[i] = *v;
    }
  }
  return true;
}

ConnectionLimits LimitsOf(const ServerConfig& config) {
  ConnectionLimits limits;
  limits.headerTimeout = std::chrono::milliseconds(config.headerTimeoutMs);
  limits.maxRequestBytes = config.maxHeaderBytes + 8192;  // plus the request line
  limits.readTimeout = std::chrono::seconds(config.readTimeoutSec);
  limits.writeTimeout = std::chrono::seconds(config.writeTimeoutSec);
  limits.keepAliveTimeout = std::chrono::seconds(config.keepAliveTimeoutSec);
  limits.keepAliveMaxRequests = config.keepAliveMaxRequests;
  return limits;
}

}  // namespace

HttpFront::HttpFront(const ServerConfig& config, Store& store, Catalog& catalog, TransferService& transfer,
                     Collector& collector)
    : config_(config),
      store_(store),
      catalog_(catalog),
      transfer_(transfer),
      collector_(collector),
      http_(LimitsOf(config)) {
  const size_t threads = config.threads;
  const size_t backlog = config.backlog;
  http_.new_task_queue = [threads, backlog] { return new BoundedTaskQueue(threads, backlog); };
  http_.set_tcp_nodelay(true);
  // Only for the Keep-Alive header: the connection loop enforces both.
  http_.set_keep_alive_max_count(config.keepAliveMaxRequests);
  http_.set_keep_alive_timeout(config.keepAliveTimeoutSec);
  http_.set_pre_routing_handler([this](const Request& req, Response& res) { return Guard(req, res); });
  // A client that asks before sending its body hears the refusal instead of "100 Continue".
  http_.set_expect_100_continue_handler([this](const Request& req, Response& res) {
    return req.method == "POST" && !AdmitBody(req, res) ? res.status : 100;
  });
  if (config.accessLog) http_.set_logger([this](const Request& req, const Response& res) { Log(req, res); });
  http_.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("server error\n", "text/plain; charset=utf-8");
  });
  Route();
}

bool HttpFront::AdmitBody(const Request& req, Response& res) {
  auto route = postRoutes_.find(req.path);
  if (route == postRoutes_.end()) {
    res.set_header("Allow", "GET, HEAD");
    Refuse(res, 405, "method not allowed\n");
    return false;
  }
  // Only a declared length can be judged before reading: chunked bodies are not taken.
  if (req.has_header("Transfer-Encoding") || req.get_header_value_count("Content-Length") != 1) {
    Refuse(res, 411, "a Content-Length is required\n");
    return false;
  }
  const std::string& declared = req.get_header_value("Content-Length");
  if (declared.empty() || declared.size() > 12 || declared.find_first_not_of("0123456789") != std::string::npos) {
    Refuse(res, 400, "bad Content-Length\n");
    return false;
  }
  const size_t length = std::stoull(declared);
  if (length > route->second.maxBody) {
    Refuse(res, 413, "request body too large\n");
    return false;
  }
  GuardedServer::AllowBody(length);
  return true;
}

Handled HttpFront::Guard(const Request& req, Response& res) {
  size_t headerBytes = 0;
  for (const auto& [key, value] : req.headers) headerBytes += key.size() + value.size() + 4;
  if (req.headers.size() > config_.maxHeaders || headerBytes > config_.maxHeaderBytes) {
    return Refuse(res, 431, "request headers too large\n");
  }
  const bool postRoute = postRoutes_.count(req.path) > 0;
  if (req.method == "POST") {
    // The library reads an admitted body, then calls the route.
    return AdmitBody(req, res) ? Handled::Unhandled : Handled::Handled;
  }
  if ((req.method != "GET" && req.method != "HEAD") || postRoute) {
    res.set_header("Allow", postRoute ? "POST" : "GET, HEAD");
    return Refuse(res, 405, "method not allowed\n");
  }
  // No other route takes a body. The body is never read; closing the connection keeps its bytes
  // from being taken as a next request.
  if (req.has_header("Transfer-Encoding") ||
      (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0")) {
    return Refuse(res, 400, "requests carry no body\n");
  }
  // A HEAD would redeem or issue a code whose answer the client never sees.
  if (req.method == "HEAD" && IsTransferRoute(req.path)) {
    res.set_header("Allow", "GET");
    return Refuse(res, 405, "method not allowed\n");
  }
  auto route = routes_.find(req.path);
  if (route == routes_.end()) return Handled::Unhandled;  // the library answers 404
  route->second(req, res);
  return Handled::Handled;
}

void HttpFront::Route() {
  routes_.emplace("/", [this](const Request& req, Response& res) {
    NoticeQuery query;
    if (!ReadQuery(req, query)) return Send(res, Reply::Text(400, "bad request\n"));
    Reply reply;
    reply.sharedBody = catalog_.Notices(query);
    Send(res, std::move(reply));
  });
  routes_.emplace("/houseAds_index", [this](const Request& req, Response& res) {
    NoticeQuery query;
    if (!ReadQuery(req, query)) return Send(res, Reply::Text(400, "bad request\n"));
    Reply reply;
    reply.sharedBody = catalog_.HouseAds(query);
    Send(res, std::move(reply));
  });
  routes_.emplace("/adType_index", [this](const Request& req, Response& res) {
    const std::string* appid = Param(req, "appid");
    if (appid && appid->size() > kMaxQueryValueBytes) return Send(res, Reply::Text(400, "bad request\n"));
    Reply reply;
    reply.sharedBody = catalog_.AdType(appid ? *appid : std::string());
    Send(res, std::move(reply));
  });
  routes_.emplace("/dataTransfer_add", [this](const Request& req, Response& res) {
    Send(res, transfer_.Issue(ClientAddress(req), Param(req, "name"), Param(req, "date_text"), Param(req, "user_id")));
  });
  routes_.emplace("/dataTransfer_get", [this](const Request& req, Response& res) {
    Send(res, transfer_.Redeem(ClientAddress(req), Param(req, "code")));
  });
  routes_.emplace("/redirect_otherapps", [this](const Request& req, Response& res) {
    if (!config_.otherAppsUrl.empty()) return res.set_redirect(config_.otherAppsUrl, 302);
    // Without an address of its own the maker's apps are shown here, from the house-ad list.
    NoticeQuery query;
    if (!ReadQuery(req, query)) return Send(res, Reply::Text(400, "bad request\n"));
    Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.sharedBody = catalog_.OtherAppsPage(query, PrefersJapanese(req.get_header_value("Accept-Language")));
    res.set_header("Content-Security-Policy", "default-src 'none'; img-src http: https:; style-src 'unsafe-inline'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Vary", "Accept-Language");
    Send(res, std::move(reply));
  });
  postRoutes_.emplace("/mp/collect", PostRoute{kMaxCollectBodyBytes, [this](const Request& req, Response& res) {
                        Send(res, collector_.Collect(ClientAddress(req), req.body,
                                                     static_cast<int64_t>(std::time(nullptr))));
                      }});
  size_t largestBody = 0;
  for (auto& [path, route] : postRoutes_) {
    largestBody = std::max(largestBody, route.maxBody);
    http_.Post(path, route.handler);
  }
  http_.set_payload_max_length(largestBody);
  routes_.emplace("/health", [this](const Request&, Response& res) {
    try {
      store_.Revision();
      Send(res, Reply::Text(200, "ok\n"));
    } catch (const std::exception& error) {
      spdlog::error("health: store unreachable: {}", error.what());
      Send(res, Reply::Text(503, "store unreachable\n"));
    }
  });
}

std::string HttpFront::ClientAddress(const Request& req) const {
  const auto& trusted = config_.trustedProxies;
  if (trusted.empty() || std::find(trusted.begin(), trusted.end(), req.remote_addr) == trusted.end()) {
    return req.remote_addr;
  }
  // The front overwrites this header with the address it saw; take it only if it is an address.
  const std::string forwarded = req.get_header_value("X-Real-IP");
  unsigned char buffer[sizeof(in6_addr)];
  if (inet_pton(AF_INET, forwarded.c_str(), buffer) == 1 || inet_pton(AF_INET6, forwarded.c_str(), buffer) == 1) {
    return forwarded;
  }
  return req.remote_addr;
}

void HttpFront::Log(const Request& req, const Response& res) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - GuardedServer::RequestStart()).count();
  // The transfer routes' queries carry codes, names and birth dates: never logged.
  const std::string& address = req.remote_addr.empty() ? kUnknownAddress : req.remote_addr;
  WriteAccessLine(address, req.method, req.path, MayCarryCodes(req.path) ? nullptr : &req.params, res.status,
                  res.body.size(), ms);
}

bool HttpFront::Run() {
  const int port = http_.Bind(config_.host, config_.port);
  if (port < 0) return false;
  spdlog::info("listening on {}:{}", config_.host, port);
  return http_.listen_after_bind();
}

void HttpFront::Stop() { http_.stop(); }

}  // namespace pelluvia::server
