/*
 * Trims blanks from both ends of a reply and compares its outer brackets, without parsing: "{x}"
 * passes and "{]" does not.
 */
#include "rules/ReplyCheck.h"

namespace pelluvia {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool IsJson(std::string_view error, std::string_view body) {
  if (!error.empty()) return false;
  while (!body.empty() && IsBlank(body.front())) body.remove_prefix(1);
  while (!body.empty() && IsBlank(body.back())) body.remove_suffix(1);
  // Keeps front() and back() off a body that was empty or all blanks.
  if (body.size() < 2) return false;
  return (body.front() == '{' && body.back() == '}') || (body.front() == '[' && body.back() == ']');
}

}  // namespace pelluvia
