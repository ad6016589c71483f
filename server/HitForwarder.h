// Hands accepted page views on to the web analytics service, when the operator configured a
// measurement id and an API secret (on the server only: the game never holds the secret). Sent off
// the request threads in batches, bounded, never retried.
#pragma once
#include <memory>
#include <string>

#include "CollectRules.h"
#include "platform/http/BatchSender.h"

namespace pelluvia::server {

struct ForwardSettings {
  std::string endpoint = "https://www.google-analytics.com/mp/collect";
  std::string measurementId;
  std::string apiSecret;  // never logged
  bool enabled() const { return !measurementId.empty() && !apiSecret.empty(); }
};

class HitForwarder {
 public:
  explicit HitForwarder(ForwardSettings settings);
  bool enabled() const { return sender_ != nullptr; }
  void Forward(const CollectBatch& batch);

 private:
  ForwardSettings settings_;
  std::unique_ptr<http::BatchSender> sender_;
};

}  // namespace pelluvia::server
