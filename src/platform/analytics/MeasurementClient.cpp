/*
 * Reports page views as driver events and, when allowed, queues them for posting to a collector.
 * Configure settles whether anything is sent, finds or makes the client id and builds the sender;
 * SendAppView relies on all three, so before Configure it only emits the event. Configure reads
 * the collector address, so that must be set first.
 */
#include "platform/analytics/MeasurementClient.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "rules/UrlEscape.h"

namespace pelluvia {

std::string MeasurementClient::NewClientId(Random& random, int64_t unixSeconds) {
  return std::to_string(random.Range(int64_t{1'000'000'000}, int64_t{2'147'483'648})) + "." + std::to_string(unixSeconds);
}

bool MeasurementClient::IsClientId(const std::string& id) {
  // An id from NewClientId passes: ten digits, a dot and ten digits of present-day time make 21
  // characters.
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-'))
      return false;
  return true;
}

void MeasurementClient::Configure(const std::string& profileId, const std::string& appName,
                                  const std::string& version) {
  profileId_ = profileId;
  appName_ = appName;
  appVersion_ = version;
  // The order matters: a null prefs_ ends the test before it is used, which is why the code below
  // needs no check of its own.
  sending_ = !collectorUrl_.empty() && prefs_ && prefs_->GetInt(OptOutKey, 0) != 1;
  if (!sending_) {
    if (sender_) sender_->Clear();  // a "no" covers views still waiting for a slow collector
    return;
  }
  clientId_ = prefs_->GetString(ClientIdKey, "");
  if (!IsClientId(clientId_)) {
    const int64_t now = clock_ ? clock_->NowUnixMicros() / 1'000'000
                               : std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    clientId_ = NewClientId(random_, now);
    // Saved at once, so that the next start finds the same id.
    prefs_->SetString(ClientIdKey, clientId_);
    prefs_->Save();
  }
  // A repeated call keeps the sender, and with it the views already queued.
  if (sender_) return;
  http::BatchSender::Options options;
  options.name = "analytics";
  options.maxQueued = kMaxQueued;
  const std::string url = collectorUrl_ + "?measurement_id=" + UrlEscape(profileId_);
  sender_ = std::make_unique<http::BatchSender>(options, [url](const std::string& clientId, std::vector<nlohmann::json> events) {
    http::Request request;
    request.url = url;
    request.postBody = nlohmann::json{{"client_id", clientId}, {"events", std::move(events)}}.dump();
    return request;
  });
}

void MeasurementClient::StartSession() {
  sessionId_ = std::to_string(random_.Range(int64_t{1'000'000'000}, int64_t{10'000'000'000}));
}

void MeasurementClient::SendAppView(const std::string& screenName) {
  if (events_) events_->Emit("page", {{"name", screenName}});
  if (!sending_ || !sender_) return;
  // "home" becomes "/home", "/home" stays as it is, and an empty name becomes "/" without its
  // first character being read.
  const std::string path = screenName.empty() || screenName[0] != '/' ? "/" + screenName : screenName;
  sender_->Enqueue(clientId_, {{"name", "page_view"},
                               {"params",
                                {{"page_title", screenName},
                                 {"page_location", "app://" + UrlEscape(appName_) + path},
                                 {"session_id", sessionId_},
                                 {"engagement_time_msec", 1},
                                 {"app_name", appName_},
                                 {"app_version", appVersion_}}}});
}

// Queued views hold their own copy of the id, so clearing it leaves them intact.
void MeasurementClient::EndSession() { sessionId_.clear(); }

}  // namespace pelluvia
