#include "rules/JsonRecords.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pelluvia {
namespace {

using nlohmann::json;

// Deepest nesting of arrays and objects, counted before parsing so a hostile body never reaches
// the parser's stack or the tree's destructor.
int NestingDepth(std::string_view body) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : body) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::optional<json> ParseCapped(std::string_view body) {
  if (body.size() > kMaxReplyBytes || NestingDepth(body) > kMaxReplyDepth) return std::nullopt;
  try {
    json doc = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// False when the key holds anything but a string or null.
bool ReadText(const json& object, const char* key, std::optional<std::string>& field) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  field = it->get<std::string>();
  return true;
}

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

}  // namespace

std::optional<std::vector<serverNoticeData>> ParseServerNoticeList(std::string_view body) {
  auto doc = ParseCapped(body);
  if (!doc || !doc->is_array()) return std::nullopt;
  std::vector<serverNoticeData> list;
  list.reserve(doc->size());
  for (const json& item : *doc) {
    auto notice = MapNotice(item);
    if (!notice) return std::nullopt;
    list.push_back(std::move(*notice));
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
  AdTypeData r;
  if (!ReadText(*doc, "banner_type", r.banner_type) || !ReadText(*doc, "inst_type", r.inst_type) ||
      !ReadText(*doc, "videoad_type", r.videoad_type) || !ReadText(*doc, "nativead_type", r.nativead_type) ||
      !ReadText(*doc, "dialogad_type", r.dialogad_type))
    return std::nullopt;
  return r;
}

}  // namespace pelluvia
