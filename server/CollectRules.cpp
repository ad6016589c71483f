/*
 * Checks a collect request's JSON and rebuilds it as a batch of known fields. ParseCollectBody
 * works from the outside in: the document, the client id, the event list, then each event's name
 * and parameters. The first failure anywhere gives nullopt, so a batch is never partly accepted.
 * Events named page_view also put their title in the page list, which is why that title has to
 * pass the stricter page-name rule.
 */
#include "CollectRules.h"

#include "rules/CappedJson.h"

namespace pelluvia::server {
namespace {

using nlohmann::json;

constexpr size_t kMaxParams = 25;
constexpr size_t kMaxEventNameBytes = 40;
constexpr size_t kMaxParamNameBytes = 40;
constexpr size_t kMaxParamValueBytes = 300;

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Event and parameter names: a letter first, then letters, digits and '_'.
bool IsValidName(std::string_view name, size_t maxBytes) {
  if (name.empty() || name.size() > maxBytes) return false;
  if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) return false;
  for (char c : name)
    if (!IsAlnum(c) && c != '_') return false;
  return true;
}

// The parser has already refused ill-formed UTF-8; escapes can still bring control characters.
bool IsPrintable(std::string_view text) {
  // Unsigned, because as a signed char the bytes of non-ASCII UTF-8 would be negative and fall
  // below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::optional<json> CheckParams(const json& params) {
  if (!params.is_object() || params.size() > kMaxParams) return std::nullopt;
  json out = json::object();
  for (const auto& [name, value] : params.items()) {
    if (!IsValidName(name, kMaxParamNameBytes)) return std::nullopt;
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // The cap counts bytes: 300 bytes hold 100 characters of three bytes each.
      if (text.size() > kMaxParamValueBytes || !IsPrintable(text)) return std::nullopt;
    } else if (!value.is_number() && !value.is_boolean()) {
      // Null, arrays and nested objects are refused here.
      return std::nullopt;
    }
    out[name] = value;
  }
  return out;
}

}  // namespace

bool IsValidClientId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!IsAlnum(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

bool IsValidPageName(std::string_view page) {
  if (page.empty() || page.size() > 100) return false;
  for (char c : page)
    if (!IsAlnum(c) && c != '/' && c != '_' && c != '-' && c != '.') return false;
  return true;
}

std::optional<CollectBatch> ParseCollectBody(std::string_view body) {
  auto doc = ParseCappedJson(body, kMaxCollectBodyBytes, 4);
  if (!doc || !doc->is_object()) return std::nullopt;
  auto id = doc->find("client_id");
  auto events = doc->find("events");
  if (id == doc->end() || !id->is_string() || !IsValidClientId(id->get_ref<const std::string&>())) return std::nullopt;
  if (events == doc->end() || !events->is_array() || events->empty() || events->size() > kMaxCollectEvents)
    return std::nullopt;
  CollectBatch batch;
  batch.clientId = id->get<std::string>();
  for (const json& e : *events) {
    if (!e.is_object()) return std::nullopt;
    auto name = e.find("name");
    if (name == e.end() || !name->is_string() || !IsValidName(name->get_ref<const std::string&>(), kMaxEventNameBytes))
      return std::nullopt;
    // Missing params count as an empty object, while params of another type are refused.
    json params = json::object();
    if (auto p = e.find("params"); p != e.end()) {
      auto checked = CheckParams(*p);
      if (!checked) return std::nullopt;
      params = std::move(*checked);
    }
    if (*name == "page_view") {
      auto title = params.find("page_title");
      // A page_view without params fails here too, having no title.
      if (title == params.end() || !title->is_string() || !IsValidPageName(title->get_ref<const std::string&>()))
        return std::nullopt;
      // Repeats are kept, so a page named twice in one batch is counted twice.
      batch.pages.push_back(title->get<std::string>());
    }
    // Only these two members are copied; others the event carried are dropped.
    batch.events.push_back({{"name", *name}, {"params", std::move(params)}});
  }
  return batch;
}

}  // namespace pelluvia::server
