// The native ad's title cut to its place: longer than maxTitleLen characters (as a player counts
// them), its first maxTitleLen - 1 and "…", so the shown title is exactly maxTitleLen long.
#include <gtest/gtest.h>

#include "ads/IMobileNativeAd.h"

namespace pelluvia {
namespace {

TEST(NativeAdTitle, CutToItsLengthWithAnEllipsis) {
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // one character
  std::string families;
  for (int i = 0; i < 13; ++i) families += family;
  struct Case {
    std::string title;
    int maxLen;
    std::string shown;
  } cases[] = {
      {"abcdefghijklm", 12, "abcdefghijk…"},  // 13 characters
      {"abcdefghijkl", 12, "abcdefghijkl"},   // exactly 12 stay whole
      {"くらげくらげくらげくらげく", 12, "くらげくらげくらげくら…"},
      {families, 12, [&] {
         std::string s;
         for (int i = 0; i < 11; ++i) s += family;
         return s + "…";
       }()},
      {"", 12, ""},
      {"ab", 1, "…"},
  };
  for (const Case& c : cases) EXPECT_EQ(IMobileNativeAd::CutTitle(c.title, c.maxLen), c.shown) << c.title;
}

}  // namespace
}  // namespace pelluvia
