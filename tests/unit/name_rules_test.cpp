// Names are counted as a player sees them; the field keeps what the server accepts.
#include <gtest/gtest.h>

#include <string>

#include "rules/NameRules.h"

namespace pelluvia::rules {
namespace {

std::string Times(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // man, woman, girl joined
const std::string kJapan = "\U0001F1EF\U0001F1F5";                           // two regional indicators
const std::string kThumb = "\U0001F44D\U0001F3FD";                           // with a skin tone
const std::string kRainbowFlag = "\U0001F3F3\uFE0F\u200D\U0001F308";
const std::string kAccented = "e\u0301";                                     // e and a combining acute
const std::string kHangulJamo = "\u1100\u1161\u11A8";                        // one syllable in three parts

TEST(NameRules, CountsCharactersAsAPlayerSeesThem) {
  struct Case {
    std::string text;
    std::optional<size_t> characters;
  };
  const Case cases[] = {
      {"", 0},
      {"Jellyfish", 9},
      {"クラゲ", 3},
      {kAccented, 1},
      {kFamily, 1},
      {kJapan, 1},
      {kJapan + "\U0001F1FA\U0001F1F8", 2},  // two flags side by side
      {kJapan + "\U0001F1FA", 2},            // a flag and a lone indicator
      {kThumb, 1},
      {kRainbowFlag, 1},
      {"\u2764\uFE0F", 1},
      {kHangulJamo, 1},
      {"\u05E9\u05DC\u05D5\u05DD", 4},  // Hebrew
      {"a\r\nb", 3},
      {"\U0001FABC ok", 4},
      {"\xff", std::nullopt},
      {"\xc0\xaf", std::nullopt},          // overlong "/"
      {"\xed\xa0\x80", std::nullopt},      // surrogate
      {"\xf4\x90\x80\x80", std::nullopt},  // past U+10FFFF
      {"ab\xe3\x81", std::nullopt},        // cut short
      {std::string("a\0b", 3), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CountCharacters(c.text), c.characters) << c.text;
}

TEST(NameRules, TheFieldKeepsWholeCharactersUpToTheLimitTheServerAccepts) {
  struct Case {
    const char* what;
    std::string typed;
    std::string kept;
  };
  const std::string marks = "a" + Times("\u0301", 1100);  // one character of 2201 bytes
  const Case cases[] = {
      {"short", "クラゲ", "クラゲ"},
      {"at the limit", Times("ク", 64), Times("ク", 64)},
      {"one over", Times("ク", 64) + "a", Times("ク", 64)},
      {"families count one each", Times(kFamily, 70), Times(kFamily, 64)},
      {"a flag is never split", Times("a", 63) + kJapan + kJapan, Times("a", 63) + kJapan},
      {"a joined emoji is never split", Times("a", 63) + kFamily + "b", Times("a", 63) + kFamily},
      {"marks stay with their letter", Times("a", 63) + kAccented + kAccented, Times("a", 63) + kAccented},
      {"the byte bound drops a whole character", "ok" + marks, "ok"},
      {"stops at bytes that are not UTF-8", "ab\xff" "cd", "ab"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string kept(FitName(c.typed));
    EXPECT_EQ(kept, c.kept);
    EXPECT_TRUE(IsValidName(kept));
    EXPECT_EQ(IsValidName(c.typed), kept == c.typed);
  }
}

}  // namespace
}  // namespace pelluvia::rules
