// A damaged preference file is never overwritten: it is moved aside with a timestamped name, the
// log says so, and a fresh store starts. One from a newer game is not touched at all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

#include "platform/SqlitePreferences.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// A real store holding some keys, closed (its log checkpointed into the file).
void MakeStore(const std::string& path) {
  SqlitePreferences store(path);
  for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
  ASSERT_TRUE(store.Save());
}

void SetUserVersion(const std::string& path, int version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// The key index's root page filled with noise: reading the values never looks at it, the
// integrity check does.
void OverwriteIndexRoot(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const int page = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::string bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), static_cast<size_t>(page) * 4096);
  for (size_t i = (page - 1) * 4096 + 100; i < static_cast<size_t>(page) * 4096; ++i) bytes[i] = static_cast<char>(i * 131);
  WriteFile(path, bytes);
}

struct BadFile {
  const char* name;
  std::function<void(const std::string&)> make;
};

TEST(PreferenceBadFile, IsMovedAsideAndAFreshStoreStarts) {
  const BadFile cases[] = {
      {"garbage", [](const std::string& p) { WriteFile(p, std::string(5000, '\x5a') + "not a store at all"); }},
      {"text", [](const std::string& p) { WriteFile(p, "firstBootFlag=1\n"); }},
      {"truncated header", [](const std::string& p) { MakeStore(p); WriteFile(p, ReadFile(p).substr(0, 60)); }},
      {"truncated to one page", [](const std::string& p) { MakeStore(p); WriteFile(p, ReadFile(p).substr(0, 4096)); }},
      {"truncated mid page", [](const std::string& p) { MakeStore(p); WriteFile(p, ReadFile(p).substr(0, 10000)); }},
      {"index page overwritten", [](const std::string& p) { MakeStore(p); OverwriteIndexRoot(p); }},
      // Found by fuzz_prefs: a row's key changed but not the index's read well and failed every
      // save; the full integrity check sees it.
      {"a key changed in its row, not in the index", [](const std::string& p) {
         MakeStore(p);
         std::string bytes = ReadFile(p);
         const size_t row = bytes.find("key42" + std::string(3, 'a' + 42 % 26));
         ASSERT_NE(row, std::string::npos);
         bytes[row + 2] = 'z';
         WriteFile(p, bytes);
       }},
      // Found by fuzz_prefs: SQLite's "unsupported file format" once kept the game from starting.
      {"schema format SQLite never had", [](const std::string& p) {
         MakeStore(p);
         std::string bytes = ReadFile(p);
         bytes.replace(44, 4, "Lite");
         WriteFile(p, bytes);
       }},
      // Found by fuzz_prefs: a file format version SQLite never wrote makes it read-only (write
      // version) or unreadable, which was taken for a folder that cannot be written.
      {"file format versions SQLite never wrote", [](const std::string& p) {
         MakeStore(p);
         std::string bytes = ReadFile(p);
         bytes[18] = '\xe0';
         WriteFile(p, bytes);
       }},
      // Found by fuzz_prefs: a stored length past SQLite's limit ("string or blob too big", or "out
      // of memory" below it) was taken for a disk error: the game refused to start on it for good.
      {"a stored length SQLite refuses to read", [](const std::string& p) {
         WriteFile(p, ReadFile(PELLUVIA_TEST_DIR "/../fuzz/corpus/prefs/value-too-big-bfad7e8c"));
       }},
      {"a stored length too big to hold in memory", [](const std::string& p) {
         WriteFile(p, ReadFile(PELLUVIA_TEST_DIR "/../fuzz/corpus/prefs/value-out-of-memory-079e9bac"));
       }},
      {"foreign database", [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE photos(id INTEGER)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
         SetUserVersion(p, 1);
       }},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir / "prefs.sqlite";
    c.make(path);
    const std::string original = ReadFile(path);
    testing::LogCapture log;

    auto store = std::make_unique<SqlitePreferences>(path);

    const std::string aside = store->movedAside();
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(std::regex_match(aside, std::regex(std::regex_replace(path, std::regex("[.]"), "\\.") +
                                                   "\\.broken-\\d{8}-\\d{6}(-\\d+)?")))
        << aside;
    EXPECT_TRUE(ReadFile(aside) == original) << "the bad file is kept as it was";
    EXPECT_TRUE(log.Contains("moved")) << "the log says so";
    EXPECT_TRUE(log.Contains(aside));
    EXPECT_TRUE(store->All().empty());
    store->SetInt("firstBootFlag", 1);
    ASSERT_TRUE(store->Save());
    store.reset();
    SqlitePreferences reopened(path);
    EXPECT_TRUE(reopened.movedAside().empty());
    EXPECT_EQ(reopened.GetInt("firstBootFlag"), 1);
  }
}

TEST(PreferenceBadFile, TwoBadFilesInTheSameSecondAreBothKept) {
  ScratchDir dir;
  const std::string path = dir / "prefs.sqlite";
  WriteFile(path, std::string(3000, '1'));
  std::string first = SqlitePreferences(path).movedAside();
  WriteFile(path, std::string(3000, '2'));
  std::string second = SqlitePreferences(path).movedAside();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadFile(first), std::string(3000, '1'));
  EXPECT_EQ(ReadFile(second), std::string(3000, '2'));
}

TEST(PreferenceBadFile, AGoodStoreIsNeverMovedAside) {
  ScratchDir dir;
  const std::string path = dir / "prefs.sqlite";
  MakeStore(path);
  SqlitePreferences store(path);
  EXPECT_TRUE(store.movedAside().empty());
  EXPECT_EQ(store.All().size(), 200u);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.path().string().find("broken") != std::string::npos;
  EXPECT_EQ(files, 0);
}

TEST(PreferenceBadFile, ANewerGamesStoreIsNeitherReadNorWrittenNorMoved) {
  ScratchDir dir;
  const std::string path = dir / "prefs.sqlite";
  MakeStore(path);
  SetUserVersion(path, 99);
  const std::string original = ReadFile(path);

  SqlitePreferences store(path);
  EXPECT_TRUE(store.newer());
  EXPECT_FALSE(store.loaded());
  EXPECT_TRUE(store.movedAside().empty());
  EXPECT_TRUE(store.All().empty());
  store.SetInt("firstBootFlag", 1);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(ReadFile(path) == original);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.path().filename() != "prefs.sqlite";
  EXPECT_EQ(files, 0) << "nothing beside it either";
}

}  // namespace
}  // namespace pelluvia
