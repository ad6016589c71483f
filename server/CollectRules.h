// What the page-view collector accepts: the measurement protocol's request body as the game sends
// it (a client id and up to 25 events), checked field by field. Only what passes is counted or
// forwarded, rebuilt from the checked fields.
#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelluvia::server {

inline constexpr size_t kMaxCollectBodyBytes = 16 * 1024;
inline constexpr size_t kMaxCollectEvents = 25;  // the protocol's own limit per request

struct CollectBatch {
  std::string clientId;
  std::vector<nlohmann::json> events;  // {"name", "params"} with checked values only
  std::vector<std::string> pages;      // page_title of each page_view, in order
};

// Nullopt when the body is not such a request. Events other than page views pass unchanged in
// shape but are not counted.
std::optional<CollectBatch> ParseCollectBody(std::string_view body);

// 1 to 64 of letters, digits, '.', '_' and '-' (the game's ids are digits with a dot).
bool IsValidClientId(std::string_view id);
// The pages the game names: 1 to 100 of letters, digits, '/', '_', '-' and '.'.
bool IsValidPageName(std::string_view page);

}  // namespace pelluvia::server
