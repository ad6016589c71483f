// User ids and UUIDs from the kernel's random source.
#include <gtest/gtest.h>

#include <set>

#include "rules/UserId.h"

namespace pelluvia {
namespace {

bool IsLowerHex(const std::string& s) { return s.find_first_not_of("0123456789abcdef") == std::string::npos; }

TEST(UserId, UuidIsVersion4InLowercaseHex) {
  for (int i = 0; i < 100; ++i) {
    std::string u = NewUuidV4Hex();
    ASSERT_EQ(u.size(), 32u);
    EXPECT_TRUE(IsLowerHex(u)) << u;
    EXPECT_EQ(u[12], '4') << u;
    EXPECT_NE(std::string("89ab").find(u[16]), std::string::npos) << u;
  }
}

TEST(UserId, IdIsFiveLowercaseHexDigitsAndVaries) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = NewUserId();
    ASSERT_EQ(id.size(), 5u);
    EXPECT_TRUE(IsLowerHex(id)) << id;
    seen.insert(id);
  }
  // 200 draws from 2^20 values: a repeat-heavy result means the source is broken.
  EXPECT_GT(seen.size(), 190u);
}

}  // namespace
}  // namespace pelluvia
