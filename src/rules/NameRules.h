// How long a creature's name may be, counted as a player sees it: the game's name field stops
// there and the server refuses anything longer, so a name the game lets through is never refused.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace pelluvia::rules {

// Characters as a player sees them: "クラゲ" is 3, an accented letter written with a combining mark
// is 1, a family emoji or a flag is 1.
inline constexpr size_t kMaxNameCharacters = 64;
// One character may carry any number of marks; this keeps a name's bytes, and its request, bounded.
// 64 joined emoji fit; escaped, the longest name keeps the request line under 8 KiB.
inline constexpr size_t kMaxNameBytes = 2048;

// The number of characters (extended grapheme clusters) of valid UTF-8; nullopt when the text is
// not valid UTF-8 (overlongs, surrogates, past U+10FFFF, cut short) or holds NUL.
std::optional<size_t> CountCharacters(std::string_view utf8);
// The longest beginning of `utf8` made of whole, valid characters within both limits: what the
// name field keeps of a longer text.
std::string_view FitName(std::string_view utf8);
// The first `count` whole characters of `utf8` (all of it when it has fewer; what comes before the
// first invalid byte at most): where a title is cut.
std::string_view FirstCharacters(std::string_view utf8, size_t count);
// Valid UTF-8 of at most kMaxNameCharacters characters and kMaxNameBytes bytes.
bool IsValidName(std::string_view utf8);

}  // namespace pelluvia::rules
