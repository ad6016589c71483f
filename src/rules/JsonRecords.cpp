/*
 * Turns a server reply into typed records in two stages: a capped parse shared by all the parsers,
 * then a check of the outer shape and a text read for each known key. A value of the wrong type
 * fails the whole call, so a caller gets either a complete result or nullopt.
 */
#include "rules/JsonRecords.h"

#include <nlohmann/json.hpp>

#include "rules/CappedJson.h"

namespace pelluvia {
namespace {

using nlohmann::json;

// Sets the same caps for every parser below: 1 << 20 is 1,048,576 bytes, with at most 16 levels of
// nesting.
std::optional<json> ParseCapped(std::string_view body) { return ParseCappedJson(body, kMaxReplyBytes, kMaxReplyDepth); }

// False when the key holds anything but a string or null.
bool ReadText(const json& object, const char* key, std::optional<std::string>& field) {
  auto it = object.find(key);
  // Absent and null both count as success and leave the field untouched, which is what preserves
  // an unset optional or a default.
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  field = it->get<std::string>();
  return true;
}

// Reads through an optional so that absence differs from empty text: a value of "" overwrites the
// field, while null leaves what it held.
bool ReadText(const json& object, const char* key, std::string& field) {
  std::optional<std::string> value;
  if (!ReadText(object, key, value)) return false;
  if (value) field = std::move(*value);
  return true;
}

std::optional<serverNoticeData> MapNotice(const json& object) {
  if (!object.is_object()) return std::nullopt;
  serverNoticeData n;
  if (!ReadText(object, "id", n.id) || !ReadText(object, "text", n.text) ||
      !ReadText(object, "link_url", n.link_url) || !ReadText(object, "image_url", n.image_url))
    return std::nullopt;
  return n;
}

// No key is required: {} maps to a record of empty strings, and only a wrong type is refused.
std::optional<HouseAdData> MapHouseAd(const json& object) {
  if (!object.is_object()) return std::nullopt;
  HouseAdData a;
  if (!ReadText(object, "id", a.id) || !ReadText(object, "title", a.title) || !ReadText(object, "text", a.text) ||
      !ReadText(object, "link_url", a.link_url) || !ReadText(object, "image_url", a.image_url))
    return std::nullopt;
  return a;
}

}  // namespace

std::optional<std::vector<serverNoticeData>> ParseServerNoticeList(std::string_view body) {
  auto doc = ParseCapped(body);
  if (!doc || !doc->is_array()) return std::nullopt;
  std::vector<serverNoticeData> list;
  list.reserve(doc->size());
  for (const json& item : *doc) {
    auto notice = MapNotice(item);
    // One bad element refuses the whole list: [{"id":"1"},{"id":2}] gives nullopt, not a list of
    // one. An empty array is valid and gives an empty list.
    if (!notice) return std::nullopt;
    list.push_back(std::move(*notice));
  }
  return list;
}

std::optional<std::vector<HouseAdData>> ParseHouseAdList(std::string_view body) {
  auto doc = ParseCapped(body);
  if (!doc || !doc->is_array()) return std::nullopt;
  std::vector<HouseAdData> list;
  list.reserve(doc->size());
  for (const json& item : *doc) {
    auto ad = MapHouseAd(item);
    if (!ad) return std::nullopt;
    list.push_back(std::move(*ad));
  }
  return list;
}

std::optional<DataTransferAddResult> ParseDataTransferAddResult(std::string_view body) {
  auto doc = ParseCapped(body);
  if (!doc || !doc->is_object()) return std::nullopt;
  DataTransferAddResult r;
  if (!ReadText(*doc, "title", r.title) || !ReadText(*doc, "text", r.text) || !ReadText(*doc, "code", r.code))
    return std::nullopt;
  return r;
}

std::optional<DataTransferGetResult> ParseDataTransferGetResult(std::string_view body) {
  auto doc = ParseCapped(body);
  if (!doc || !doc->is_object()) return std::nullopt;
  DataTransferGetResult r;
  if (!ReadText(*doc, "date_text", r.date_text) || !ReadText(*doc, "name", r.name)) return std::nullopt;
  return r;
}

std::optional<AdTypeData> ParseAdTypeData(std::string_view body) {
  auto doc = ParseCapped(body);
  if (!doc || !doc->is_object()) return std::nullopt;
  // Starts from the defaults, so {"inst_type":"x"} changes that one field and {} returns the
  // record unchanged.
  AdTypeData r;
  if (!ReadText(*doc, "banner_type", r.banner_type) || !ReadText(*doc, "inst_type", r.inst_type) ||
      !ReadText(*doc, "videoad_type", r.videoad_type) || !ReadText(*doc, "nativead_type", r.nativead_type) ||
      !ReadText(*doc, "dialogad_type", r.dialogad_type))
    return std::nullopt;
  return r;
}

}  // namespace pelluvia
