// A stand-in for the maker's server on an ephemeral loopback port: each route answers what the
// test set, and every request target (raw, as sent) is kept for the test to read; bodies posted to
// the page-view collector are kept too, and its answers can be held back.
#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelluvia::test {

class FakeMakerServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string type = "application/json";
  };

  FakeMakerServer() {
    for (const char* path : {"/", "/dataTransfer_add", "/dataTransfer_get", "/pic.png", "/pic_missing.png", "/adType_index",
                             "/houseAds_index"}) {
      std::string route = path;
      server_.Get(route, [this, route](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        targets_.push_back(req.target);
        Reply r{404, "not found", "text/plain"};
        if (auto h = handlers_.find(route); h != handlers_.end()) {
          r = h->second(req);
        } else if (auto it = replies_.find(route); it != replies_.end()) {
          r = it->second;
        }
        res.status = r.status;
        res.set_content(r.body, r.type.c_str());
      });
    }
    server_.Post("/mp/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      targets_.push_back(req.target);
      collected_.push_back(req.body);
      released_.wait(lock, [this] { return !holding_; });
      res.status = collectStatus_;
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before the loop runs would be lost and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeMakerServer() {
    HoldCollector(false);
    server_.stop();
    thread_.join();
  }

  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void Set(const std::string& route, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[route] = std::move(reply);
  }
  // Answers `route` by calling `handler` (on a server thread, under the server's lock).
  void Handle(const std::string& route, std::function<Reply(const httplib::Request&)> handler) {
    std::lock_guard lock(mutex_);
    handlers_[route] = std::move(handler);
  }
  // Raw targets ("/dataTransfer_get?appid=...&code=...") of the requests to `route`.
  std::vector<std::string> Targets(const std::string& route) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& t : targets_) {
      std::string path = t.substr(0, t.find('?'));
      if (path == route) out.push_back(t);
    }
    return out;
  }
  // Bodies posted to /mp/collect, in arrival order.
  std::vector<std::string> Collected() const {
    std::lock_guard lock(mutex_);
    return collected_;
  }
  // While held, the collector takes requests but answers none.
  void HoldCollector(bool hold) {
    {
      std::lock_guard lock(mutex_);
      holding_ = hold;
    }
    released_.notify_all();
  }
  void SetCollectStatus(int status) {
    std::lock_guard lock(mutex_);
    collectStatus_ = status;
  }
  // The raw value of `key` in a target's query, as it travelled.
  static std::string RawParam(const std::string& target, const std::string& key) {
    size_t q = target.find('?');
    if (q == std::string::npos) return "<none>";
    std::string query = "&" + target.substr(q + 1);
    size_t at = query.find("&" + key + "=");
    if (at == std::string::npos) return "<none>";
    size_t start = at + key.size() + 2;
    return query.substr(start, query.find('&', start) - start);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, std::function<Reply(const httplib::Request&)>> handlers_;
  std::vector<std::string> targets_;
  std::vector<std::string> collected_;
  std::condition_variable released_;
  bool holding_ = false;
  int collectStatus_ = 204;
};

}  // namespace pelluvia::test
