// The server's own rules as tables: code form and normalisation, accepted inputs, address limits.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>

#include "InputRules.h"
#include "RateLimiter.h"
#include "TransferCode.h"
#include "TransferWording.h"

namespace pelluvia::server {
namespace {

// The transfer code functions, the input checks, the lifetime wording and the RateLimiter are
// called directly here, with no server process or store behind them. Tables pair an input with its
// expected result and print the input when a row fails. Where time matters, the limiter tests pass
// Take a time point counted from one t0, so a window of 600 seconds goes by without waiting.
TEST(TransferCode, TwelveCharactersWithoutLookAlikesGroupedByFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string code = NewTransferCode();
    ASSERT_TRUE(std::regex_match(code, std::regex("[0-9A-HJKMNP-TV-Z]{12}"))) << code;
    seen.insert(code);
  }
  // The pattern above leaves 32 symbols, so 12 of them spell 2^60 codes. Among 2,000 evenly drawn
  // ones, about two million pairs, a repeat means a broken generator, not chance.
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_EQ(GroupTransferCode("0123456789AB"), "0123-4567-89AB");
}

TEST(TransferCode, NormalisesWhatPeopleType) {
  struct Case {
    const char* typed;
    std::optional<std::string> canonical;
  };
  const Case cases[] = {
      {"7K3M-9QXW-2HZB", "7K3M9QXW2HZB"},
      {"7k3m-9qxw-2hzb", "7K3M9QXW2HZB"},
      {"7K3M 9QXW 2HZB", "7K3M9QXW2HZB"},
      {" 7K3M9QXW2HZB ", "7K3M9QXW2HZB"},
      {"7K3M--9QXW-2HZB", "7K3M9QXW2HZB"},
      {"O0OO-IiLl-0000", "000011110000"},
      {"7K3M-9QXW-2HZ", std::nullopt},     // 11 characters
      {"7K3M-9QXW-2HZBB", std::nullopt},   // 13
      {"7K3M-9QXW-2HZU", std::nullopt},    // U is not in the alphabet
      {"7K3M-9QXW-2HZ!", std::nullopt},
      {"", std::nullopt},
      {"７K3M-9QXW-2HZB", std::nullopt},  // full-width digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseTransferCode(c.typed), c.canonical) << c.typed;
  }
}

TEST(InputRules, Names) {
  std::string sixtyFour;
  for (int i = 0; i < 64; ++i) sixtyFour += "ク";
  // Each family is five code points shown as one character and takes 18 bytes in UTF-8, so these
  // 1,152 bytes still count as 64.
  std::string fam64;  // 64 family emoji: 320 code points
  for (int i = 0; i < 64; ++i) fam64 += "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  struct Case {
    std::string name;
    bool valid;
  };
  // The row with a NUL passes its length of 3, because a string built from the bare literal would
  // end at the NUL and test only the valid name "a".
  const Case cases[] = {
      {"", true},
      {"Jellyfish", true},
      {"クラゲ", true},
      {"🪼 ok", true},
      {sixtyFour, true},
      {sixtyFour + "a", false},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      // Counted as a player sees them, as the game's name field counts.
      {fam64, true},
      {fam64 + "a", false},
      {"e\u0301x", true},
      {"\xff", false},
      {"\xc0\xaf", false},          // overlong "/"
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xe3\x81", false},          // cut short
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidName(c.name), c.valid) << c.name;
}

TEST(InputRules, UserIdsAndDates) {
  for (const char* id : {"abcde", "01234", "f0f0f"}) EXPECT_TRUE(IsValidUserId(id)) << id;
  for (const char* id : {"", "abcd", "abcdef", "ABCDE", "abcdg", "abc e"}) EXPECT_FALSE(IsValidUserId(id)) << id;
  EXPECT_TRUE(IsValidDateText("-8584975396854775808"));
  // The last two are each one past a limit: the first tick of the year 10000, and 2^63, which a
  // signed 64-bit number cannot hold.
  for (const char* d : {"", "x", " -8584975396854775808", "3155378976000000000", "9223372036854775808"}) {
    EXPECT_FALSE(IsValidDateText(d)) << d;
  }
}

TEST(RateLimiter, AllowsTheLimitPerWindowAndGivesBackRefundedSlots) {
  RateLimiter limiter(3, 600);
  const auto t0 = RateLimiter::Clock::now();
  RateLimiter::Slot slots[3];
  for (auto& s : slots) {
    s = limiter.Take("10.0.0.1", t0);
    EXPECT_TRUE(s.granted);
  }
  RateLimiter::Slot refused = limiter.Take("10.0.0.1", t0 + std::chrono::seconds(100));
  EXPECT_FALSE(refused.granted);
  // The slots taken at t0 leave the 600-second window at t0 + 600, which is 500 seconds after this
  // refusal at t0 + 100.
  EXPECT_EQ(refused.retryAfterSeconds, 500);
  EXPECT_TRUE(limiter.Take("10.0.0.2", t0).granted);  // another address has its own count
  limiter.GiveBack("10.0.0.1", slots[1]);
  EXPECT_TRUE(limiter.Take("10.0.0.1", t0 + std::chrono::seconds(101)).granted);
  // The refund made room for one only: two slots from t0 and the one from second 101 fill the
  // limit of 3 again.
  EXPECT_FALSE(limiter.Take("10.0.0.1", t0 + std::chrono::seconds(102)).granted);
  EXPECT_TRUE(limiter.Take("10.0.0.1", t0 + std::chrono::seconds(601)).granted);
}

TEST(RateLimiter, AFloodOfAddressesStaysWithinTheBudgetAndTheLimitHoldsForTheOnesKept) {
  RateLimiter limiter(10, 600, 256 * 1024);
  const size_t capacity = limiter.Capacity();
  ASSERT_GT(capacity, 500u);
  ASSERT_LT(capacity, 2000u);
  const auto t0 = RateLimiter::Clock::now();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(limiter.Take("192.0.2.1", t0).granted);
  // A guesser that keeps trying stays among the most recent, so it stays limited while 100,000
  // other addresses come and go.
  for (int i = 0; i < 100'000; ++i) {
    // Spreads i over the last three parts so that no address repeats: 70,000 becomes 10.1.17.112.
    limiter.Take("10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) + "." + std::to_string(i & 255), t0);
    if (i % 100 == 0) {
      ASSERT_FALSE(limiter.Take("192.0.2.1", t0).granted) << i;
    }
  }
  EXPECT_LE(limiter.Addresses(), capacity);
  // One that has gone quiet for a whole flood is forgotten: it starts afresh, never worse off.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(limiter.Take("192.0.2.2", t0).granted);
  for (int i = 0; i < 100'000; ++i) limiter.Take("172.16." + std::to_string(i >> 8) + "." + std::to_string(i & 255), t0);
  // All calls use the same t0, so its ten earlier slots cannot have expired; only dropping the
  // address from the table explains a grant here.
  EXPECT_TRUE(limiter.Take("192.0.2.2", t0).granted);
}

TEST(RateLimiter, IPv6AddressesCountByTheirSlash64) {
  EXPECT_EQ(AddressKey("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(AddressKey("2001:db8:1:2:bbbb::7"), "2001:db8:1:2::/64");
  EXPECT_EQ(AddressKey("::ffff:192.0.2.9"), "192.0.2.9");
  EXPECT_EQ(AddressKey("192.0.2.9"), "192.0.2.9");
  RateLimiter limiter(2, 600);
  EXPECT_TRUE(limiter.Take("2001:db8:1:2::1").granted);
  EXPECT_TRUE(limiter.Take("2001:db8:1:2::2").granted);
  // Differs from the two before only in its lower 64 bits, so it meets their shared count of 2.
  EXPECT_FALSE(limiter.Take("2001:db8:1:2:ffff:ffff:ffff:ffff").granted);
  EXPECT_TRUE(limiter.Take("2001:db8:1:3::1").granted);
}

TEST(RateLimiter, ZeroMeansNoLimit) {
  RateLimiter limiter(0, 600);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.Take("a").granted);
}

TEST(TransferWording, TheLifetimeIsSaidInTheLargestUnitThatIsTrue) {
  struct Case {
    int64_t seconds;
    const char* ja;
    const char* en;
  };
  // Days are said only when they come out whole: 36 hours is a day and a half and stays in hours.
  // Hours and minutes are rounded down, 5,400 seconds to 1 hour and 90 to 1 minute, which never
  // promises more time than there is.
  const Case cases[] = {
      {7 * 86'400, "7日", "7 days"},   {86'400, "1日", "1 day"},        {36 * 3'600, "36時間", "36 hours"},
      {12 * 3'600, "12時間", "12 hours"}, {3'600, "1時間", "1 hour"},   {5'400, "1時間", "1 hour"},
      {90, "1分", "1 minute"},          {59, "59秒", "59 seconds"},    {1, "1秒", "1 second"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LifetimeJa(c.seconds), c.ja) << c.seconds;
    EXPECT_EQ(LifetimeEn(c.seconds), c.en) << c.seconds;
  }
}

TEST(InputRules, RequestKeysAre32LowercaseHexDigits) {
  EXPECT_TRUE(IsValidRequestKey("0123456789abcdef0123456789abcdef"));
  for (const char* bad : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
                          "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcdeg"}) {
    EXPECT_FALSE(IsValidRequestKey(bad)) << bad;
  }
}

}  // namespace
}  // namespace pelluvia::server
