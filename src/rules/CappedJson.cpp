/*
 * Measures a body's size and bracket depth on the raw bytes, and hands it to the parser only when
 * both are within the caller's limits; every refusal or failure comes back as nullopt.
 */
#include "rules/CappedJson.h"

#include <algorithm>

namespace pelluvia {
namespace {

// Deepest nesting of arrays and objects, counted without parsing.
int NestingDepth(std::string_view body) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : body) {
    if (inString) {
      // The character after a backslash is skipped, so in "a\"[" the inner quote does not end the
      // string and the bracket stays uncounted.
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

}  // namespace

std::optional<nlohmann::json> ParseCappedJson(std::string_view body, size_t maxBytes, int maxDepth) {
  if (body.size() > maxBytes || NestingDepth(body) > maxDepth) return std::nullopt;
  try {
    // With exceptions off, a syntax error yields a discarded value instead of a throw.
    nlohmann::json doc = nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace pelluvia
