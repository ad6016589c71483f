// The reply check: request outcome plus the first and last non-blank characters of the body.
#include <gtest/gtest.h>

#include "rules/ReplyCheck.h"

namespace pelluvia {
namespace {

// One row of the table: what the request reported, the body that came with it, and the verdict
// expected from the two together.
struct CheckCase {
  const char* error;
  const char* body;
  bool json;
};

class IsJsonCase : public ::testing::TestWithParam<CheckCase> {};

TEST_P(IsJsonCase, Decides) {
  const CheckCase& c = GetParam();
  // The message spells out both strings, since the failing row is otherwise hard to recognise from
  // its index.
  EXPECT_EQ(IsJson(c.error, c.body), c.json) << "error '" << c.error << "' body '" << c.body << "'";
}

// The two ends must be a matching pair, so "{]" fails and a lone "[" cannot serve as both. A
// reported error decides alone: "404 Not Found" fails even with the body "[]".
INSTANTIATE_TEST_SUITE_P(
    Replies, IsJsonCase,
    ::testing::Values(CheckCase{"", "[]", true}, CheckCase{"", "{}", true},
                      CheckCase{"", " \r\n\t[{\"id\":\"1\"}]\n ", true},
                      CheckCase{"", "[{\"id\":\"1\",\"text\":\"a\"}", false},  // truncated
                      CheckCase{"", "[{\"id\":", false}, CheckCase{"", "{} }", true},  // only the ends count
                      CheckCase{"", "[not json at all]", true}, CheckCase{"", "{]", false},
                      CheckCase{"", "[}", false}, CheckCase{"", "", false}, CheckCase{"", "   ", false},
                      CheckCase{"", "[", false}, CheckCase{"", "}", false}, CheckCase{"", "null", false},
                      CheckCase{"", "\"[]\"", false}, CheckCase{"", "no such code", false},
                      CheckCase{"", "x[]", false}, CheckCase{"404 Not Found", "[]", false},
                      CheckCase{"404 Not Found", "no such code", false},
                      CheckCase{"Operation timed out after 10000 milliseconds", "", false}));

}  // namespace
}  // namespace pelluvia
