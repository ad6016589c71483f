// What the server accepts from the game: the forms the game itself sends, nothing looser.
#pragma once
#include <string_view>

namespace pelluvia::server {

inline constexpr size_t kMaxNameChars = 64;
inline constexpr size_t kMaxQueryValueBytes = 64;  // appid, osname, version

// Valid UTF-8 (no overlongs, no surrogates, no NUL) of at most kMaxNameChars characters.
bool IsValidName(std::string_view name);
// Exactly 5 lowercase hex digits.
bool IsValidUserId(std::string_view userId);
// A date string the game can read back.
bool IsValidDateText(std::string_view dateText);

}  // namespace pelluvia::server
