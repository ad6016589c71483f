// Any bytes as a body posted to the page-view collector: the check returns without a crash, a leak
// or undefined behaviour, and what it accepts is what it promises (a valid client id, at most 25
// events, each counted page a page name of the game's form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "CollectRules.h"

using namespace pelluvia::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto batch = ParseCollectBody(body);
  if (!batch) return 0;
  if (!IsValidClientId(batch->clientId)) std::abort();
  if (batch->events.empty() || batch->events.size() > kMaxCollectEvents) std::abort();
  if (batch->pages.size() > batch->events.size()) std::abort();
  for (const auto& page : batch->pages)
    if (!IsValidPageName(page)) std::abort();
  for (const auto& event : batch->events)
    if (!event.contains("name") || !event["params"].is_object()) std::abort();
  return 0;
}
