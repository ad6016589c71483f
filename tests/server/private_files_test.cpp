// The store holds players' names and birth dates: the data folder, the database, its log, the code
// key, the push key and backups are readable by their owner only, whatever the umask, and an older database that
// others could read is made private when the server opens it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ServerTestSupport.h"

namespace pelluvia::servertest {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

class PrivateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = umask(022);  // the usual umask, which would leave new files readable by everyone
    store_ = std::make_unique<TestStore>(Backend::kSqlite);
    data_ = fs::path(store_->dir()) / "data" / "pelluvia";
  }
  void TearDown() override { umask(old_); }
  std::vector<std::string> Args() const {
    return {"--db", (data_ / "server.sqlite").string(), "--code-key-file", (data_ / "server.sqlite.key").string()};
  }
  mode_t old_ = 0;
  std::unique_ptr<TestStore> store_;
  fs::path data_;
};

TEST_F(PrivateFilesTest, EverythingTheServerWritesIsItsOwnersAlone) {
  {
    ServerProcess server(Args(), store_->dir() + "/server.log");
    // A write, so the log and its index exist.
    ASSERT_EQ(Get(server.root() + "dataTransfer_add" + kDefaultQuery + "&name=a&date_text=638396640000000000&user_id=abcde").status, 200);
    EXPECT_EQ(ModeOf(data_), 0700u);
    EXPECT_EQ(ModeOf(data_.parent_path()), 0700u);
    for (const char* file :
         {"server.sqlite", "server.sqlite-wal", "server.sqlite-shm", "server.sqlite.key", "server.sqlite.vapid.pem"}) {
      EXPECT_TRUE(fs::exists(data_ / file)) << file;
      EXPECT_EQ(ModeOf(data_ / file), 0600u) << file;
    }
    std::vector<std::string> backup = Args();
    backup.insert(backup.end(), {"backup", (data_ / "copy.sqlite").string()});
    const CommandResult made = RunServerCommand(backup);
    ASSERT_EQ(made.exitCode, 0) << made.out;
    EXPECT_EQ(ModeOf(data_ / "copy.sqlite"), 0600u);
    EXPECT_NE(RunServerCommand(backup).exitCode, 0) << "a backup never overwrites a file";
  }
  // The copy is a whole store: a server starts on it and has the code.
  ServerProcess fromCopy({"--db", (data_ / "copy.sqlite").string(), "--code-key-file", (data_ / "server.sqlite.key").string()},
                         store_->dir() + "/copy.log");
  const CommandResult stats = RunServerCommand(
      {"--db", (data_ / "copy.sqlite").string(), "--code-key-file", (data_ / "server.sqlite.key").string(), "codes", "stats"});
  EXPECT_NE(stats.out.find("\"active\":1"), std::string::npos) << stats.out;
}

TEST_F(PrivateFilesTest, AnOlderDatabaseReadableByOthersIsMadePrivate) {
  { ServerProcess first(Args(), store_->dir() + "/first.log"); }
  fs::permissions(data_ / "server.sqlite", fs::perms(0644));
  ASSERT_EQ(ModeOf(data_ / "server.sqlite"), 0644u);
  ServerProcess again(Args(), store_->dir() + "/again.log");
  EXPECT_EQ(ModeOf(data_ / "server.sqlite"), 0600u);
  for (const char* file : {"server.sqlite-wal", "server.sqlite-shm"}) {
    if (fs::exists(data_ / file)) {
      EXPECT_EQ(ModeOf(data_ / file), 0600u) << file;
    }
  }
}

}  // namespace
}  // namespace pelluvia::servertest
