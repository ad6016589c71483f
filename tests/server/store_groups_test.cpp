// Many requests' writes at once, through the store itself, as the server's workers make them: the
// store may run them as one group with one commit, and a write it refuses (a code hash already
// taken, text the database rejects) must fail only its own request, never the others with it.
#include <gtest/gtest.h>

#include <barrier>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "storage/Store.h"

namespace pelluvia::servertest {
namespace {

using server::IssueOutcome;

class StoreGroupTest : public BackendTest {
 protected:
  std::unique_ptr<server::Store> Open() {
    server::StoreOptions options;
    if (GetParam() == Backend::kPostgres) {
      options.postgres = store().conninfo();
    } else {
      options.sqlitePath = store().sqlitePath();
    }
    return server::OpenStore(options);
  }
};

server::NewCode Code(const std::string& hash, const std::string& name) {
  return {hash, "abcde", name, "2024-01-01", 1'000, 1'000'000, ""};
}

enum class Kind { kFresh, kTakenHash, kRefusedText, kRedeem };

struct Outcome {
  std::optional<IssueOutcome> issued;
  std::optional<server::RedeemedCode> redeemed;
  bool threw = false;
};

TEST_P(StoreGroupTest, ARefusedOrTakenWriteFailsOnlyItsOwnRequest) {
  std::unique_ptr<server::Store> db = Open();
  constexpr int kRounds = 20;
  constexpr int kThreads = 24;
  // The first few threads of each round bring the trouble; the rest issue fresh codes.
  std::vector<Kind> kinds(kThreads, Kind::kFresh);
  kinds[0] = Kind::kTakenHash;
  kinds[1] = Kind::kRedeem;
  // SQLite keeps any bytes as text; PostgreSQL refuses what is not UTF-8.
  if (GetParam() == Backend::kPostgres) kinds[2] = Kind::kRefusedText;

  for (int round = 0; round < kRounds; ++round) {
    const std::string prefix = "r" + std::to_string(round) + "-";
    ASSERT_EQ(db->IssueCode(Code(prefix + "old", "Old")), IssueOutcome::kIssued);
    ASSERT_EQ(db->IssueCode(Code(prefix + "spend", "Spent")), IssueOutcome::kIssued);
    std::vector<Outcome> outcomes(kThreads);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        Outcome& out = outcomes[t];
        try {
          switch (kinds[t]) {
            case Kind::kFresh: out.issued = db->IssueCode(Code(prefix + std::to_string(t), "N" + std::to_string(t))); break;
            case Kind::kTakenHash: out.issued = db->IssueCode(Code(prefix + "old", "Thief")); break;
            case Kind::kRefusedText: out.issued = db->IssueCode(Code(prefix + "bad", "Bad\xff\xfe")); break;
            case Kind::kRedeem: out.redeemed = db->RedeemCode({prefix + "spend", "key", 2'000, 600}); break;
          }
        } catch (const std::exception&) {
          out.threw = true;
        }
      });
    }
    for (auto& t : threads) t.join();

    for (int t = 0; t < kThreads; ++t) {
      SCOPED_TRACE("round " + std::to_string(round) + ", thread " + std::to_string(t));
      const Outcome& out = outcomes[t];
      switch (kinds[t]) {
        case Kind::kFresh: {
          ASSERT_FALSE(out.threw);
          EXPECT_EQ(out.issued, IssueOutcome::kIssued);
          auto back = db->RedeemCode({prefix + std::to_string(t), "", 3'000, 600});
          ASSERT_TRUE(back);
          EXPECT_EQ(back->name, "N" + std::to_string(t));
          break;
        }
        case Kind::kTakenHash:
          EXPECT_FALSE(out.threw);
          EXPECT_EQ(out.issued, IssueOutcome::kHashTaken);
          break;
        case Kind::kRefusedText:
          EXPECT_TRUE(out.threw);
          EXPECT_FALSE(db->RedeemCode({prefix + "bad", "", 3'000, 600})) << "nothing of it stored";
          break;
        case Kind::kRedeem:
          ASSERT_FALSE(out.threw);
          ASSERT_TRUE(out.redeemed);
          EXPECT_EQ(out.redeemed->name, "Spent");
          break;
      }
    }
    // The taken hash still holds the first issue's record, once.
    auto old = db->RedeemCode({prefix + "old", "", 3'000, 600});
    ASSERT_TRUE(old);
    EXPECT_EQ(old->name, "Old");
    EXPECT_FALSE(db->RedeemCode({prefix + "spend", "other", 3'000, 600})) << "spent once only";
  }
  const server::CodeStats stats = db->Stats(3'000);
  EXPECT_EQ(stats.active, 0);
  EXPECT_EQ(stats.used, kRounds * (kThreads + 1 - (GetParam() == Backend::kPostgres ? 2 : 1)));
}

PELLUVIA_ON_EVERY_BACKEND(StoreGroupTest);

}  // namespace
}  // namespace pelluvia::servertest
