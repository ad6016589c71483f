/*
 * Queues a batch's events one by one under its client id, and turns the events the sender hands
 * back into one JSON POST; with forwarding disabled there is no sender and batches are dropped.
 */
#include "HitForwarder.h"

#include "rules/UrlEscape.h"

namespace pelluvia::server {

HitForwarder::HitForwarder(ForwardSettings settings) : settings_(std::move(settings)) {
  if (!settings_.enabled()) return;
  http::BatchSender::Options options;
  options.name = "analytics forwarding";
  options.maxQueued = 10'000;
  options.maxBatch = kMaxCollectEvents;
  // Both values are escaped so that a character such as & cannot start another parameter.
  const std::string url = settings_.endpoint + "?measurement_id=" + UrlEscape(settings_.measurementId) +
                          "&api_secret=" + UrlEscape(settings_.apiSecret);
  // Captures the URL by value, since the callback outlives this constructor's locals.
  sender_ = std::make_unique<http::BatchSender>(options, [url](const std::string& clientId, std::vector<nlohmann::json> events) {
    http::Request request;
    request.url = url;
    request.postBody = nlohmann::json{{"client_id", clientId}, {"events", std::move(events)}}.dump();
    return request;
  });
}

void HitForwarder::Forward(const CollectBatch& batch) {
  if (!sender_) return;
  for (const nlohmann::json& event : batch.events) sender_->Enqueue(batch.clientId, event);
}

}  // namespace pelluvia::server
