// Where a line may end inside a paragraph, and how well it reads there. Unicode's line-breaking
// classes (libunistring) say where a break is allowed at all: at spaces and hyphens in English,
// between Japanese characters, never before closing punctuation, small kana or the long vowel
// mark, never after an opening bracket. On top of them, a place between two Japanese characters
// costs more the more it splits a word: nothing after 、。 or before a bracket, little where a
// word starts after a particle, more between a kanji and its okurigana, most inside a katakana
// word or between a number and its unit.
#pragma once
#include <string_view>
#include <vector>

namespace pelluvia {

struct CodePoint {
  std::string_view text;  // its bytes in the paragraph
  char32_t code;          // U+FFFD for bytes that start no well-formed sequence
};

std::vector<CodePoint> CodePoints(std::string_view s);

// The cost of a line ending before `p[i]`, for each i (index 0 unused): 0 for a clean place (after
// a space or 、。), up to about 0.3 inside a word, and kForbidden where the rules allow no break.
inline constexpr double kForbidden = -1;
std::vector<double> BreakCosts(const std::vector<CodePoint>& p);

inline bool IsBlank(char32_t c) { return c == U' '; }

}  // namespace pelluvia
