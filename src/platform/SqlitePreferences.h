// The preference store in one SQLite file: a table of key, type and value. Values are held in
// memory; Save() commits the pending writes in one transaction (WAL, full sync), so a crash leaves
// the last completed save or the one before it.
#pragma once
#include <set>
#include <string>

#include "platform/Preferences.h"

struct sqlite3;

namespace pelluvia {

class SqlitePreferences : public IPreferences {
 public:
  // Opens (or creates) the store. A file that is not a readable store of this schema is moved
  // aside with a timestamped name and a fresh store is started; the log says so.
  explicit SqlitePreferences(const std::string& path);
  ~SqlitePreferences() override;

  int GetInt(const std::string& key, int defaultValue = 0) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
  void SetInt(const std::string& key, int value) override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  bool Save() override;
  std::map<std::string, PrefValue> All() const override { return values_; }

  const std::string& path() const { return path_; }
  const std::string& movedAside() const { return movedAside_; }  // empty unless a bad file was found

 private:
  bool Open();
  bool Load();
  bool UseWriteAheadLog();
  void Close();
  void MoveAside();

  std::string path_;
  std::string movedAside_;
  sqlite3* db_ = nullptr;
  std::map<std::string, PrefValue> values_;
  std::set<std::string> dirty_;
};

// One game per data folder: an advisory lock on a file in it, released by the kernel on exit or crash.
class DataFolderLock {
 public:
  explicit DataFolderLock(const std::string& dir);
  ~DataFolderLock();
  bool held() const { return fd_ >= 0; }
  // Not held because another process holds it (rather than because the folder is unusable).
  bool busy() const { return busy_; }
  // Why it is not held: empty when held.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::string error_;
};

// The user's data folder for the game: $XDG_DATA_HOME/pelluvia or ~/.local/share/pelluvia.
std::string DefaultDataDir();

}  // namespace pelluvia
