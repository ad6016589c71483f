// Where a text breaks to fit a width, by the rules readers of Japanese expect as well as English
// ones (see BreakPlaces.h): closing brackets, small kana, the long vowel mark and punctuation
// never begin a line and opening brackets never end one; Latin words break at spaces (the space
// goes) and hyphens, and only mid-word when a word alone is too wide. The text's own line breaks
// stay.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace pelluvia {

// The text with a line break wherever it must wrap; `width` in the units `measure` answers in.
// Without `balance`, each line is as long as the rules allow. With it, a paragraph takes no more
// lines than that, and its breaks are the ones that read best: between words where one is near
// (「あなたのクラゲを」「育てましょう」, not 「あなたのクラゲを育てま」「しょう」), lines as full as
// that leaves them, and no last line of a character or two under full ones.
std::string BreakLines(const std::string& text, int width, const std::function<int(std::string_view)>& measure,
                       bool balance = false);

// The balanced breaks as BreakLines finds them, found by measuring every line that might be
// chosen instead of guessing most of their widths: the slow form the quick one must agree with.
std::string BreakLinesMeasuringEach(const std::string& text, int width,
                                    const std::function<int(std::string_view)>& measure);

}  // namespace pelluvia
