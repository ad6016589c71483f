/*
 * Plays a push service on a local HTTP port. Subscribe makes a key pair for an id and hands out
 * the public half; a POST to that id is then checked, decrypted with the stored keys, recorded and
 * answered from the queue that Answer filled. Handlers run on the server's threads while the test
 * calls in from its own, so one mutex guards the maps and the recorded pushes.
 */
#include "FakePushService.h"

#include <chrono>
#include <ctime>

#include "push/Base64Url.h"

namespace pelluvia::servertest {

FakePushService::FakePushService() {
  server_.Post(R"(/push/([A-Za-z0-9_-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    Push push;
    push.id = req.matches[1];
    push.receivedAt = static_cast<int64_t>(std::time(nullptr));
    push.topic = req.get_header_value("Topic");
    push.ttl = req.get_header_value("TTL");
    const VapidCheck vapid = CheckVapid(req.get_header_value("Authorization"), origin(), push.receivedAt);
    push.claims = vapid.claims;
    push.publicKey = vapid.publicKey;
    std::vector<std::string> problems;
    if (!vapid.problem.empty()) problems.push_back(vapid.problem);
    if (req.get_header_value("Content-Encoding") != "aes128gcm") problems.push_back("not aes128gcm");
    if (push.ttl.empty()) problems.push_back("no TTL");
    // Held to the end of the handler, so Subscribe cannot replace the keys during decryption and
    // the answer taken belongs to the push recorded.
    std::lock_guard lock(mutex_);
    auto browser = browsers_.find(push.id);
    if (browser == browsers_.end()) {
      problems.push_back("no such subscription");
    } else {
      const Decrypted d = DecryptPush(req.body, *browser->second);
      if (d.payload) {
        // With exceptions off, a payload that is not JSON gives a discarded value instead of
        // throwing.
        push.payload = nlohmann::json::parse(*d.payload, nullptr, false);
      } else {
        problems.push_back(d.problem);
      }
    }
    for (const std::string& p : problems) push.problem += (push.problem.empty() ? "" : "; ") + p;
    int status = 201;
    // After Answer with 429 and 500, the first push gets 429, the second 500 and the third 201.
    // Problems found above do not change the status.
    if (auto& queue = answers_[push.id]; !queue.empty()) {
      status = queue.front();
      queue.pop_front();
    }
    if (status == 429) res.set_header("Retry-After", retryAfter_[push.id]);
    res.status = status;
    push.status = status;
    pushes_.push_back(std::move(push));
  });
  // A thread per connection while it lasts: each server keeps many open at once.
  server_.new_task_queue = [] { return new httplib::ThreadPool(128); };
  port_ = server_.bind_to_any_port("127.0.0.1");
  // The port is bound before the thread starts, so origin() is already right when the first
  // request arrives.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakePushService::~FakePushService() {
  // stop() makes the listening call return; without it the join would wait for ever.
  server_.stop();
  thread_.join();
}

nlohmann::json FakePushService::Subscribe(const std::string& id) {
  auto keys = std::make_unique<BrowserKeys>();
  nlohmann::json subscription{{"endpoint", origin() + "/push/" + id},
                              {"expirationTime", nullptr},
                              {"keys",
                               {{"p256dh", server::Base64UrlEncode(keys->publicPoint)},
                                {"auth", server::Base64UrlEncode(keys->auth)}}}};
  std::lock_guard lock(mutex_);
  browsers_[id] = std::move(keys);
  return subscription;
}

void FakePushService::Answer(const std::string& id, std::vector<int> statuses, int retryAfterSeconds) {
  Answer(id, std::move(statuses), std::to_string(retryAfterSeconds));
}

void FakePushService::Answer(const std::string& id, std::vector<int> statuses, std::string retryAfter) {
  std::lock_guard lock(mutex_);
  // Replaces whatever was left of an earlier queue.
  answers_[id].assign(statuses.begin(), statuses.end());
  retryAfter_[id] = std::move(retryAfter);
}

std::vector<FakePushService::Push> FakePushService::pushes() const {
  std::lock_guard lock(mutex_);
  return pushes_;
}

std::vector<FakePushService::Push> FakePushService::pushesTo(const std::string& id) const {
  std::vector<Push> out;
  for (Push& p : pushes())
    if (p.id == id) out.push_back(std::move(p));
  return out;
}

}  // namespace pelluvia::servertest
