// The preference store on a real SQLite file: pending writes, defaults, saving and reading back.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "platform/SqlitePreferences.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

using testing::ScratchDir;

// GoogleTest builds a new fixture for each test, so no test sees another's file. dir must stay
// declared before path, whose initializer uses it; stores opened in a test body are destroyed
// before the folder is.
struct StoreTest : ::testing::Test {
  ScratchDir dir;
  std::string path = dir / "prefs.sqlite";
  std::unique_ptr<SqlitePreferences> Open() { return std::make_unique<SqlitePreferences>(path); }
};

TEST_F(StoreTest, MissingKeysReadAsTheCallersDefault) {
  auto store = Open();
  EXPECT_EQ(store->GetInt("poolLv", 0), 0);
  EXPECT_EQ(store->GetInt("hungryParam", 70), 70);
  EXPECT_EQ(store->GetString("playerName", "none"), "none");
  EXPECT_EQ(store->GetString("playerName"), "");
  EXPECT_FALSE(store->HasKey("poolLv"));
  store->SetString("word", "text");
  EXPECT_EQ(store->GetInt("word", -1), -1) << "a string read as an int is missing";
  store->SetInt("number", 5);
  EXPECT_EQ(store->GetString("number", "d"), "d") << "an int read as a string is missing";
  EXPECT_TRUE(store->HasKey("number"));
}

// Leaving the inner block destroys the store with two writes pending, so the destructor must not
// save: "saved" goes back from 3 to 1 and "pending" never existed.
TEST_F(StoreTest, WritesArePendingUntilSave) {
  {
    auto store = Open();
    store->SetInt("saved", 1);
    ASSERT_TRUE(store->Save());
    store->SetInt("pending", 2);
    store->SetInt("saved", 3);
    EXPECT_EQ(store->GetInt("pending"), 2) << "the game reads its own pending writes";
  }  // ends without a save: as when the process is killed
  auto store = Open();
  EXPECT_EQ(store->GetInt("saved"), 1);
  EXPECT_FALSE(store->HasKey("pending"));
}

TEST_F(StoreTest, ReopenReadsBackEveryValueAndType) {
  const std::string japanese = "クラゲ\n2行目";
  {
    auto store = Open();
    store->SetInt("max", INT_MAX);
    store->SetInt("min", INT_MIN);
    store->SetInt("zero", 0);
    store->SetString("name", japanese);
    store->SetString("empty", "");
    store->SetString("quote", "it's \"quoted\"; DROP TABLE prefs; --");
    store->SetInt("changes type", 1);
    store->SetString("changes type", "now text");
    store->SetInt("deleted", 4);
    ASSERT_TRUE(store->Save());
    // Deleted only after a save has put the key in the file, so the second save has to remove a
    // stored row and not just drop a pending write.
    store->DeleteKey("deleted");
    ASSERT_TRUE(store->Save());
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("max"), INT_MAX);
  EXPECT_EQ(store->GetInt("min"), INT_MIN);
  EXPECT_TRUE(store->HasKey("zero"));
  EXPECT_EQ(store->GetString("name"), japanese);
  EXPECT_TRUE(store->HasKey("empty"));
  // A stored empty string is a value, not a missing key, so the default must not come back.
  EXPECT_EQ(store->GetString("empty", "default"), "");
  EXPECT_EQ(store->GetString("quote"), "it's \"quoted\"; DROP TABLE prefs; --");
  EXPECT_EQ(store->GetString("changes type"), "now text");
  EXPECT_FALSE(store->HasKey("deleted"));
  // Eight different keys were set, "changes type" counting once, and one was deleted: seven
  // remain.
  EXPECT_EQ(store->All().size(), 7u);
  EXPECT_TRUE(store->movedAside().empty());
}

// The bytes 00 00 10 00 give 4096. The cast to unsigned char keeps a byte of 0x80 or more from
// being sign-extended and setting the higher bits. The caller makes sure four bytes follow at.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Commits in the store's write-ahead log: the frames of this log generation whose header carries
// the database size after a commit (zero on every frame but a transaction's last).
int CommitsInWal(const std::string& walPath) {
  std::string wal = testing::ReadFile(walPath);
  // Shorter than the log's 32-byte header, so no commit can be in it.
  if (wal.size() < 32) return 0;
  const size_t pageSize = BigEndian32(wal, 8);
  const std::string salt = wal.substr(16, 8);
  int commits = 0;
  // Each frame is a 24-byte header and one page: with 4096-byte pages they start at 32, 4152, 8272
  // and so on. An incomplete frame at the end is not counted.
  for (size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
    // A frame whose salt differs from the header's is left over from before the log was restarted,
    // and so is what follows it.
    if (wal.compare(at + 8, 8, salt) != 0) break;
    if (BigEndian32(wal, at + 4) != 0) ++commits;
  }
  return commits;
}

TEST_F(StoreTest, ASaveCommitsAllItsWritesInOneTransaction) {
  auto store = Open();
  // Several pages mean several frames in one transaction, so counting commits and counting frames
  // give different results.
  store->SetString("filler", std::string(20000, 'x'));  // spans several pages
  for (int i = 0; i < 50; ++i) store->SetInt("k" + std::to_string(i), i);
  // Counted as a difference, since creating the store may already have committed something. The
  // store stays open throughout because closing the last connection checkpoints the log and
  // removes it.
  const int before = CommitsInWal(path + "-wal");
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(CommitsInWal(path + "-wal"), before + 1);
  for (int i = 0; i < 50; ++i) store->SetInt("k" + std::to_string(i), -i);
  store->DeleteKey("filler");
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(CommitsInWal(path + "-wal"), before + 2);
}

TEST_F(StoreTest, ASaveWithNothingPendingWritesNothing) {
  auto store = Open();
  // Having nothing to write counts as success, on a new store as well as straight after a save.
  EXPECT_TRUE(store->Save());
  store->SetInt("a", 1);
  EXPECT_TRUE(store->Save());
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(Open()->GetInt("a"), 1);
}

}  // namespace
}  // namespace pelluvia
