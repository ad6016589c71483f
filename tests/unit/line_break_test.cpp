// Line breaking by Japanese and English rules, with every code point one unit wide so the cases
// read as columns.
#include <gtest/gtest.h>

#include "platform/render/LineBreak.h"

namespace pelluvia {
namespace {

int CodePointsOf(std::string_view s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(LineBreak, JapaneseAndEnglishBreakWhereReadersExpect) {
  const struct {
    const char* text;
    int width;
    const char* lines;
  } cases[] = {
      {"みずをかえよう", 4, "みずをか\nえよう"},                    // anywhere between kana
      {"みずをかえた。", 6, "みずをかえ\nた。"},                    // "。" never starts a line: "た" goes with it
      {"一週間に一度は水を交換してあげましょう", 17, "一週間に一度は水を交換してあげま\nしょう"},  // nor "ょ"
      {"みず「きれい」です", 3, "みず\n「きれ\nい」で\nす"},  // "「" never ends a line
      {"ちょっと", 2, "ちょ\nっと"},  // nothing may break: the line breaks where it stopped fitting
      {"Grow your Jellyfish!", 10, "Grow your\nJellyfish!"},  // at spaces, which go
      {"Supercalifragilistic", 8, "Supercal\nifragili\nstic"},  // one word wider than the line
      {"水が綺麗になりました！", 11, "水が綺麗になりました！"},  // fits: untouched
      {"水が綺麗に\nなりました！", 20, "水が綺麗に\nなりました！"},  // its own breaks stay
      {"Day 3 が来た", 6, "Day 3\nが来た"},
      {"", 5, ""},
      // Found by fuzz_line_break: "\xC0`" once decoded as a blank, broken at and dropped.
      {"ab\xC0`cd", 3, "ab\xC0\n`cd"},
      {"ab\xE3\x81 cd", 3, "ab\xE3\x81\ncd"},  // a sequence cut short keeps its bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakLines(c.text, c.width, CodePointsOf), c.lines);
  }
}

// A last line of one or two characters under full ones reads as an orphan: where the same number
// of lines can carry the text more evenly, they do.
TEST(LineBreak, AnOrphanLastLineIsBalancedAway) {
  const struct {
    const char* text;
    int width;
    const char* lines;
  } cases[] = {
      {"本当によろしいですか？", 9, "本当によろし\nいですか？"},       // not 「本当によろしいです」「か？」
      {"みずをかえますか？はい", 10, "みずをかえま\nすか？はい"},
      {"みず「きれい」です", 3, "みず\n「きれ\nい」で\nす"},           // no narrower width keeps four lines
      {"Grow your Jellyfish!", 10, "Grow your\nJellyfish!"},           // no orphan: untouched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakLines(c.text, c.width, CodePointsOf, true), c.lines);
  }
}

}  // namespace
}  // namespace pelluvia
