// What the server accepts from the game: the forms the game itself sends, nothing looser.
#pragma once
#include <string_view>

namespace pelluvia::server {

inline constexpr size_t kMaxQueryValueBytes = 64;  // appid, osname, version

// Valid UTF-8 (no overlongs, no surrogates, no NUL) within the name limits the game's field keeps
// (rules/NameRules.h).
bool IsValidName(std::string_view name);
// Exactly 5 lowercase hex digits.
bool IsValidUserId(std::string_view userId);
// 32 lowercase hex digits: the random keys the game makes for redeems and for its issues.
bool IsValidRequestKey(std::string_view key);
// A date string the game can read back.
bool IsValidDateText(std::string_view dateText);

}  // namespace pelluvia::server
