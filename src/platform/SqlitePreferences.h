// The preference store in one SQLite file: a table of key, type and value. Values are held in
// memory; Save() commits the pending writes in one transaction (WAL, full sync), so a crash leaves
// the last completed save or the one before it.
#pragma once
#include <functional>
#include <set>
#include <string>

#include "platform/Preferences.h"

struct sqlite3;

namespace pelluvia {

// Why the store cannot be read or written at the moment. None of these is damage: the file is
// left exactly as it is.
enum class StoreTrouble { None, DiskFull, NotWritable, DiskError };

class SqlitePreferences : public IPreferences {
 public:
  // Opens (or creates) the store. Only a damaged file (SQLite's corrupt or not-a-database answer,
  // a failed integrity check, tables that are not ours) is moved aside with a timestamped name, and
  // a fresh store starts. A file that cannot be opened or written now (full disk, read-only
  // folder, I/O error) is read if it can be, never moved or replaced; saves are tried again. A
  // store from a newer game is not touched at all.
  explicit SqlitePreferences(const std::string& path);
  ~SqlitePreferences() override;

  int GetInt(const std::string& key, int defaultValue = 0) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
  void SetInt(const std::string& key, int value) override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  // Commits the pending writes. When the store cannot be written now, the writes stay pending and
  // the next save tries again (reopening the file), the last completed save left as it was.
  bool Save() override;
  std::map<std::string, PrefValue> All() const override { return values_; }

  const std::string& path() const { return path_; }
  const std::string& movedAside() const { return movedAside_; }  // empty unless a damaged file was found
  // The values are those of the file (or a new store): the game can run on them.
  bool loaded() const { return loaded_; }
  // Written by a newer game: nothing was read and nothing will be written.
  bool newer() const { return newer_; }
  // The last open or save could write the file.
  bool writable() const { return writable_; }
  // What kept the last open or save from reading or writing; None when it worked.
  StoreTrouble trouble() const { return trouble_; }
  // Told the outcome of every save that had something to write.
  void OnSave(std::function<void(bool ok, StoreTrouble why)> listener) { onSave_ = std::move(listener); }
  // Told after every save that wrote the file: a platform whose files live in memory makes them
  // durable then (the browser's, in IndexedDB).
  void OnCommitted(std::function<void()> listener) { onCommitted_ = std::move(listener); }

 private:
  enum class Outcome { Ok, Damaged, Unavailable, Newer };
  Outcome OpenAndLoad();
  Outcome OpenReadOnly();
  Outcome OpenConnection(int flags, const std::string& name);
  Outcome ReadVersion(int& version);
  Outcome CreateSchema();
  Outcome ReadValues();
  Outcome Check();
  Outcome UseWriteAheadLog();
  bool ReopenForWriting();
  bool WritePending();
  Outcome Failed(const char* what, int rc);
  void Close();
  void MoveAside();

  std::string path_;
  std::string movedAside_;
  sqlite3* db_ = nullptr;
  bool loaded_ = false, newer_ = false, writable_ = false;
  StoreTrouble trouble_ = StoreTrouble::None;
  std::map<std::string, PrefValue> values_;
  std::set<std::string> dirty_;
  std::function<void(bool, StoreTrouble)> onSave_;
  std::function<void()> onCommitted_;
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
