// How the server takes reminder schedules and sends them by Web Push.
#pragma once
#include <cstdint>
#include <string>

namespace pelluvia::server {

struct PushSettings {
  bool enabled = true;
  std::string keyFile;  // the VAPID key pair (PEM); made on the first start
  // The operator's contact, sent to push services in every token: "mailto:..." or "https://...".
  std::string subject;
  int schedulesPerMinute = 20;  // POST /push/schedule per client address (0: no limit)
  int64_t ttlSeconds = 86'400;  // how long a push service keeps a push for a browser that is away
  int pollMs = 1000;            // how often the schedule is looked at for reminders due
  // Endpoints on loopback, and over http, are taken and reached: for tests with a local push
  // service only. Otherwise only https endpoints on public addresses are.
  bool allowLoopback = false;
};

}  // namespace pelluvia::server
