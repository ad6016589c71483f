// The query escaping, byte by byte.
#include <gtest/gtest.h>

#include "rules/UrlEscape.h"

namespace pelluvia {
namespace {

// Compares UrlEscape with expected text in three passes: whole strings from a table, the reserved
// characters one at a time, and the remaining printable ASCII in a loop. Together they pin down
// the rule for printable bytes: a space becomes a plus sign, a reserved character becomes a
// percent sign with two lowercase hex digits, and the others pass through.
struct EscapeCase {
  std::string in;
  std::string out;
};

class UrlEscapeCase : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(UrlEscapeCase, Escapes) { EXPECT_EQ(UrlEscape(GetParam().in), GetParam().out); }

// The NUL case gives its length explicitly, since a plain literal would end at the NUL and test an
// empty string. Bytes 0x80 and 0xff must be treated as unsigned: where char is signed, they would
// otherwise sign-extend to more than two hex digits.
INSTANTIATE_TEST_SUITE_P(
    Names, UrlEscapeCase,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"Jellyfish", "Jellyfish"},
                      EscapeCase{"Mr Blue  Sky", "Mr+Blue++Sky"},
                      // "クラゲ ちゃん": each UTF-8 byte of the Japanese as %xx, lowercase.
                      EscapeCase{"\xE3\x82\xAF\xE3\x83\xA9\xE3\x82\xB2 \xE3\x81\xA1\xE3\x82\x83\xE3\x82\x93",
                                 "%e3%82%af%e3%83%a9%e3%82%b2+%e3%81%a1%e3%82%83%e3%82%93"},
                      EscapeCase{"ABCD-EFGH-1234", "ABCD-EFGH-1234"},
                      EscapeCase{"a\r\nb\tc", "a%0d%0ab%09c"}, EscapeCase{std::string("\0", 1), "%00"},
                      EscapeCase{"\x1f\x7f\x80\xff", "%1f%7f%80%ff"},
                      // Printable bytes outside the reserved list pass unchanged.
                      EscapeCase{"-_.~*()09azAZ", "-_.~*()09azAZ"}));

// Each of the 25 reserved characters, alone and between letters.
class ReservedCase : public ::testing::TestWithParam<std::pair<char, const char*>> {};

TEST_P(ReservedCase, BecomesPercentAndLowercaseHex) {
  auto [c, hex] = GetParam();
  EXPECT_EQ(UrlEscape(std::string(1, c)), hex);
  // Letters on both sides show that the neighbours are kept: '@' gives "a%40b".
  EXPECT_EQ(UrlEscape(std::string("a") + c + "b"), std::string("a") + hex + "b");
}

INSTANTIATE_TEST_SUITE_P(
    TwentyFive, ReservedCase,
    ::testing::Values(std::pair{'@', "%40"}, std::pair{'&', "%26"}, std::pair{';', "%3b"},
                      std::pair{':', "%3a"}, std::pair{'<', "%3c"}, std::pair{'>', "%3e"},
                      std::pair{'=', "%3d"}, std::pair{'?', "%3f"}, std::pair{'"', "%22"},
                      std::pair{'\'', "%27"}, std::pair{'/', "%2f"}, std::pair{'\\', "%5c"},
                      std::pair{'!', "%21"}, std::pair{'#', "%23"}, std::pair{'%', "%25"},
                      std::pair{'+', "%2b"}, std::pair{'$', "%24"}, std::pair{',', "%2c"},
                      std::pair{'{', "%7b"}, std::pair{'}', "%7d"}, std::pair{'|', "%7c"},
                      std::pair{'^', "%5e"}, std::pair{'[', "%5b"}, std::pair{']', "%5d"},
                      std::pair{'`', "%60"}));

TEST(UrlEscape, EveryOtherPrintableByteIsUnchanged) {
  // The last character is the space, skipped here because it turns into a plus sign.
  const std::string reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]` ";
  int unchanged = 0;
  for (int b = 0x20; b <= 0x7E; ++b) {
    std::string one(1, static_cast<char>(b));
    if (reserved.find(one) != std::string::npos) continue;
    EXPECT_EQ(UrlEscape(one), one) << "byte " << b;
    ++unchanged;
  }
  // Guards the list above as well: a character missing from it would raise the count over 69.
  EXPECT_EQ(unchanged, 95 - 26);  // printable ASCII less the 25 and the space
}

}  // namespace
}  // namespace pelluvia
