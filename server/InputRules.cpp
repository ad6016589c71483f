#include "InputRules.h"

#include <cstdint>

#include "rules/DateString.h"

namespace pelluvia::server {

bool IsValidName(std::string_view name) {
  size_t chars = 0;
  for (size_t i = 0; i < name.size(); ++chars) {
    const auto lead = static_cast<uint8_t>(name[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (lead == 0) return false;  // PostgreSQL text cannot hold it, and no name needs it
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + extra >= name.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(name[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return chars <= kMaxNameChars;
}

bool IsValidUserId(std::string_view userId) {
  if (userId.size() != 5) return false;
  for (char c : userId) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool IsValidDateText(std::string_view dateText) {
  // The zone only shifts the moment by hours; UTC checks the text and the range.
  return rules::ReadDateString(dateText, [](int64_t) { return int64_t{0}; }).has_value();
}

}  // namespace pelluvia::server
