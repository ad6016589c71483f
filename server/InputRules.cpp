#include "InputRules.h"

#include <cstdint>

#include "rules/DateString.h"
#include "rules/NameRules.h"

namespace pelluvia::server {

bool IsValidName(std::string_view name) { return rules::IsValidName(name); }

bool IsValidUserId(std::string_view userId) {
  if (userId.size() != 5) return false;
  for (char c : userId) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool IsValidRequestKey(std::string_view key) {
  if (key.size() != 32) return false;
  for (char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool IsValidDateText(std::string_view dateText) {
  // The zone only shifts the moment by hours; UTC checks the text and the range.
  return rules::ReadDateString(dateText, [](int64_t) { return int64_t{0}; }).has_value();
}

}  // namespace pelluvia::server
