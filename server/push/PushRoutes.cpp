#include "push/PushRoutes.h"

#include <ctime>

#include "push/PushRules.h"

namespace pelluvia::server {

void AddPushRoutes(HttpFront& front, PushService& push) {
  front.AddRoute("/push/vapid_public_key", {[&push](const httplib::Request&, httplib::Response& res) {
    // Asked for when a browser subscribes: a key changed by the operator reaches new subscriptions.
    res.set_header("Cache-Control", "no-cache");
    SendReply(res, push.PublicKey());
  }});
  // Subscriptions, keys and reminder texts: nothing of the body or query is logged.
  front.AddRoute("/push/schedule", {[&front, &push](const httplib::Request& req, httplib::Response& res) {
    SendReply(res, push.Schedule(front.ClientAddress(req), req.body, static_cast<int64_t>(std::time(nullptr))));
  }, {"POST"}, kMaxScheduleBodyBytes, false});
}

}  // namespace pelluvia::server
