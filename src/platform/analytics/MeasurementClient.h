// The analytics client of both back ends: page views in the shape of the web analytics service's
// measurement protocol (a client id kept in the preference store as "DeviceUniqueIdentifier",
// `page_view` events in batches of up to 25), posted to a collector (the maker's server by
// default) from a queue of its own, so no frame ever waits for the network. The protocol has no
// start or end events: a session is its session id, so each page view opens one of its own and
// ends it by never using the id again. Every page view is also a "page" event for the driver.
// The player can turn it off (OptOutKey): then nothing is made, kept or sent.
#pragma once
#include <memory>
#include <random>
#include <string>

#include "platform/Analytics.h"
#include "platform/Events.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/http/BatchSender.h"

namespace pelluvia {

class MeasurementClient : public IAnalyticsClient {
 public:
  static constexpr const char* ClientIdKey = "DeviceUniqueIdentifier";
  // 1: the player turned analytics off.
  static constexpr const char* OptOutKey = "ANALYTICS_OPT_OUT";
  static constexpr size_t kMaxQueued = 100;  // a dead collector costs this many page views at most

  MeasurementClient(IEventSink* events, IPreferences* prefs) : events_(events), prefs_(prefs) {}
  // Where page views go; empty (the start): nothing is ever sent, the page events are still reported.
  void UseCollector(std::string url) { collectorUrl_ = std::move(url); }

  void Configure(const std::string& profileId, const std::string& appName, const std::string& version) override;
  void StartSession() override;
  void SendAppView(const std::string& screenName) override;
  void EndSession() override;

  bool sending() const { return sending_; }
  const std::string& clientId() const { return clientId_; }
  // For tests: waits until what was queued has been sent (or given up).
  bool WaitSent(double timeoutSec) { return !sender_ || sender_->WaitIdle(timeoutSec); }

  // A new id in the form the service's web clients use: a random number, a dot, the unix time.
  static std::string NewClientId(Random& random, int64_t unixSeconds);
  // A scripted run's ids come from its seed and its clock, so that it repeats (the window's and
  // the browser's stay random and of the real time).
  void UseScriptedIds(uint64_t seed, IClock* clock) {
    random_.Seed(seed);
    clock_ = clock;
  }
  static bool IsClientId(const std::string& id);

 private:
  IEventSink* events_;
  IPreferences* prefs_;
  std::string collectorUrl_;
  std::string profileId_, appName_, appVersion_;
  std::string clientId_;
  std::string sessionId_;
  bool sending_ = false;
  Random random_;
  IClock* clock_ = nullptr;  // null: the system's
  std::unique_ptr<http::BatchSender> sender_;
};

}  // namespace pelluvia
