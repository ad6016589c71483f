// The SQLite store's write-ahead log under steady writes and reads: it has to start over near its
// bound (16 MiB) rather than grow, and what was written before it started over stays readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestBackend.h"
#include "storage/Store.h"

namespace pelluvia::servertest {
namespace {

TEST(SqliteLogTest, TheLogStartsOverWhileWritesAndReadsGoOn) {
  TestStore store(Backend::kSqlite);
  server::StoreOptions options;
  options.sqlitePath = store.sqlitePath();
  std::unique_ptr<server::Store> db = server::OpenStore(options);

  // 8,000 codes of a page each: 32 MiB through the log, twice its bound.
  constexpr int kWriters = 32;
  constexpr int kCodesEach = 250;
  const std::string name(4000, 'n');
  const std::string log = store.sqlitePath() + "-wal";
  std::atomic<bool> writing{true};
  std::atomic<uintmax_t> largest{0};
  std::vector<std::thread> others;
  others.emplace_back([&] {
    while (writing) {
      std::error_code error;
      const uintmax_t size = std::filesystem::file_size(log, error);
      if (!error) largest = std::max(largest.load(), size);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Readers all along, as guesses of codes are answered from readers.
  for (int r = 0; r < 4; ++r) {
    others.emplace_back([&, r] {
      for (int i = 0; writing; ++i) db->RedeemCode({"guess-" + std::to_string(r) + "-" + std::to_string(i), "", 3'000, 600});
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kCodesEach; ++i) {
        const std::string hash = "w" + std::to_string(w) + "-" + std::to_string(i);
        EXPECT_EQ(db->IssueCode({hash, "abcde", name, "2024-01-01", 1'000, 1'000'000, ""}), server::IssueOutcome::kIssued);
      }
    });
  }
  for (auto& t : writers) t.join();
  writing = false;
  for (auto& t : others) t.join();

  EXPECT_LT(largest.load(), 24u << 20) << "the log grew past its bound instead of starting over";
  EXPECT_EQ(db->Stats(3'000).active, kWriters * kCodesEach);
  for (int w = 0; w < kWriters; w += 7) {
    auto back = db->RedeemCode({"w" + std::to_string(w) + "-0", "", 3'000, 600});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, name);
  }
}

}  // namespace
}  // namespace pelluvia::servertest
