// JSON from outside parsed defensively: a body that is too big or nested too deep is refused before
// it reaches the parser, so it can cost neither the parser's stack nor the tree's destructor.
#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace pelluvia {

// Nullopt for more than `maxBytes`, nesting deeper than `maxDepth`, or anything but valid JSON.
std::optional<nlohmann::json> ParseCappedJson(std::string_view body, size_t maxBytes, int maxDepth);

}  // namespace pelluvia
