// Where a text breaks to fit a width, by the rules readers of Japanese expect as well as English
// ones: between any two Japanese characters, except that closing brackets, small kana, the long
// vowel mark and punctuation never begin a line and opening brackets never end one; Latin words
// break at spaces (the space goes) and only mid-word when a word alone is too wide. The
// text's own line breaks stay.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace pelluvia {

// The text with a line break wherever it must wrap; `width` in the units `measure` answers in.
// With `balance`, a paragraph whose last line would be an orphan (one or two characters, or a
// fifth of the width) is broken at the narrowest width that needs no more lines, so it spreads
// evenly (「本当によろしいです」「か？」 becomes 「本当によろし」「いですか？」).
std::string BreakLines(const std::string& text, int width, const std::function<int(std::string_view)>& measure,
                       bool balance = false);

}  // namespace pelluvia
