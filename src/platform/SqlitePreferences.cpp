#include "platform/SqlitePreferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace pelluvia {

namespace {
constexpr int kSchemaVersion = 1;
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

// SQLite writes file format versions 1 and 2 only (bytes 18 and 19 of its header). Any other makes
// it refuse to write the file, or to read it, which is damage, not a folder that cannot be written.
bool HasFormatSqliteNeverWrote(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[20] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  auto known = [](unsigned char v) { return v == 1 || v == 2; };
  return !known(header[18]) || !known(header[19]);
}

// The first line `PRAGMA integrity_check` answers ("ok" for a sound store) and the result code of
// preparing or stepping it: SQLITE_ROW when it answered.
struct IntegrityAnswer {
  int rc = SQLITE_OK;
  std::string first;
};
IntegrityAnswer CheckIntegrity(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  IntegrityAnswer answer;
  answer.rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  if (answer.rc == SQLITE_OK && (answer.rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    answer.first = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(st);
  return answer;
}

// A record claiming a length in the gigabytes makes SQLite run out of memory reading a store of a
// few pages: damage when the structure check finds it, true shortage of memory otherwise.
bool FailsIntegrityCheck(sqlite3* db) {
  const IntegrityAnswer answer = CheckIntegrity(db);
  return answer.rc == SQLITE_ROW && answer.first != "ok";
}

StoreTrouble TroubleOf(int primary, int sysErrno) {
  if (primary == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT) return StoreTrouble::DiskFull;
  if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN || primary == SQLITE_AUTH ||
      sysErrno == EROFS || sysErrno == EACCES || sysErrno == EPERM)
    return StoreTrouble::NotWritable;
  return StoreTrouble::DiskError;
}

// A file name as an SQLite URI path.
std::string UriPath(const std::string& path) {
  std::string out = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool HoldsBytes(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return !ec && size > 0;
}
}  // namespace

SqlitePreferences::SqlitePreferences(const std::string& path) : path_(path) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(path_, ec);
  Outcome o = OpenAndLoad();
  if (o == Outcome::Damaged) {
    Close();
    values_.clear();
    MoveAside();
    if (!movedAside_.empty()) o = OpenAndLoad();
  }
  if (o == Outcome::Unavailable) {
    Close();
    values_.clear();
    // The first open may have made an empty file; an empty file is no save, so it goes again.
    if (!existed && !HoldsBytes(path_)) std::filesystem::remove(path_, ec);
    if (existed) o = OpenReadOnly();
  }
  if (o == Outcome::Newer) {
    Close();
    values_.clear();
    newer_ = true;
  }
  loaded_ = o == Outcome::Ok;
  if (!loaded_) {
    Close();
    values_.clear();
    if (!newer_) spdlog::error("preference store: {} cannot be used now; it is left as it is", path_);
  } else if (!writable_) {
    spdlog::error("preference store: {} is read, but cannot be written now; saves will be tried again", path_);
  }
}

SqlitePreferences::~SqlitePreferences() { Close(); }

SqlitePreferences::Outcome SqlitePreferences::Failed(const char* what, int rc) {
  const int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
  const int primary = extended & 0xff;
  const int sysErrno = db_ ? sqlite3_system_errno(db_) : 0;
  spdlog::error("preference store: {} {}: {} (code {}{}{})", what, path_, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc),
                extended, sysErrno ? ", " : "", sysErrno ? std::strerror(sysErrno) : "");
  // Our statements are fixed and our values small: an error in them comes from what the file holds
  // (no table of ours, a schema format number SQLite never had, a stored length past SQLite's limit,
  // a row id that is not a number).
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR || primary == SQLITE_TOOBIG ||
      primary == SQLITE_MISMATCH)
    return Outcome::Damaged;
  if (primary == SQLITE_READONLY && HasFormatSqliteNeverWrote(path_)) return Outcome::Damaged;
  if (primary == SQLITE_NOMEM && db_ && FailsIntegrityCheck(db_)) return Outcome::Damaged;
  trouble_ = TroubleOf(primary, sysErrno);
  return Outcome::Unavailable;
}

SqlitePreferences::Outcome SqlitePreferences::OpenConnection(int flags, const std::string& name) {
  Close();
  const int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Outcome o = Failed("cannot open", rc);
    Close();
    return o;
  }
  sqlite3_busy_timeout(db_, 2000);
  return Outcome::Ok;
}

// The file is read before anything is written to it (the journal mode is part of the file), so a
// damaged file is moved aside exactly as it was, and a newer one is left alone.
SqlitePreferences::Outcome SqlitePreferences::OpenAndLoad() {
  if (Outcome o = OpenConnection(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path_); o != Outcome::Ok) return o;
  int version = 0;
  if (Outcome o = ReadVersion(version); o != Outcome::Ok) return o;
  if (version > kSchemaVersion) {
    spdlog::error("preference store: {} has schema {} from a newer game (this one knows {}); left as it is", path_,
                  version, kSchemaVersion);
    return Outcome::Newer;
  }
  if (version == 0)
    if (Outcome o = CreateSchema(); o != Outcome::Ok) return o;
  if (Outcome o = ReadValues(); o != Outcome::Ok) return o;
  if (Outcome o = Check(); o != Outcome::Ok) return o;
  if (Outcome o = UseWriteAheadLog(); o != Outcome::Ok) return o;
  writable_ = sqlite3_db_readonly(db_, "main") == 0;
  if (!writable_ && HasFormatSqliteNeverWrote(path_)) {
    spdlog::error("preference store: {} has a file format SQLite never wrote", path_);
    values_.clear();
    return Outcome::Damaged;
  }
  if (!writable_) trouble_ = StoreTrouble::NotWritable;
  return Outcome::Ok;
}

// What can be had from a store that cannot be written now: read-only, or, when even that needs a
// write (the log's index on a full disk), the file alone as long as no log holds commits beside it.
SqlitePreferences::Outcome SqlitePreferences::OpenReadOnly() {
  const StoreTrouble why = trouble_;
  Outcome o = OpenConnection(SQLITE_OPEN_READONLY, path_);
  int version = 0;
  if (o == Outcome::Ok) o = ReadVersion(version);
  if (o == Outcome::Unavailable && !HoldsBytes(path_ + "-wal")) {
    o = OpenConnection(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, UriPath(path_) + "?immutable=1");
    if (o == Outcome::Ok) o = ReadVersion(version);
  }
  if (o == Outcome::Ok && version > kSchemaVersion) o = Outcome::Newer;
  if (o == Outcome::Ok && version == 0) o = Outcome::Unavailable;  // no save in it yet
  if (o == Outcome::Ok) o = ReadValues();
  if (o == Outcome::Ok) o = Check();
  if (o == Outcome::Damaged) o = Outcome::Unavailable;  // it could not be moved aside now anyway
  Close();  // saves reopen it for writing
  writable_ = false;
  trouble_ = why;
  return o;
}

SqlitePreferences::Outcome SqlitePreferences::ReadVersion(int& version) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) version = sqlite3_column_int(st, 0);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return Failed("cannot read", rc);
  if (version == 0) {
    // A database of someone else's that happens to sit under our name is not ours to add to.
    rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE name != 'prefs'", -1, &st, nullptr);
    int others = 0;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) others = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return Failed("cannot read", rc);
    if (others > 0) {
      spdlog::error("preference store: {} holds tables that are not the game's", path_);
      return Outcome::Damaged;
    }
  }
  return Outcome::Ok;
}

SqlitePreferences::Outcome SqlitePreferences::CreateSchema() {
  const char* sql =
      "BEGIN IMMEDIATE;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
      "PRAGMA user_version=1;"
      "COMMIT";
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return Outcome::Ok;
  Outcome o = Failed("cannot create the store in", rc);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return o;
}

SqlitePreferences::Outcome SqlitePreferences::ReadValues() {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) return Failed("cannot read", rc);  // no table of ours under our version: not our store
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!key) continue;
    if (sqlite3_column_int(st, 1) == kTypeInt) {
      values_[key] = sqlite3_column_int(st, 2);
    } else {
      const unsigned char* text = sqlite3_column_text(st, 2);
      values_[key] = std::string(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    values_.clear();
    return Failed("cannot read", rc);
  }
  return Outcome::Ok;
}

// Pages the reading above never touched (the key index, free lists) are checked too, and the
// index against the rows: a store whose index disagrees reads well and fails its first save. A
// store is a few pages, so this costs a few tens of microseconds.
SqlitePreferences::Outcome SqlitePreferences::Check() {
  const auto [rc, first] = CheckIntegrity(db_);
  if (rc != SQLITE_ROW) return Failed("cannot check", rc);
  if (first != "ok") {
    spdlog::error("preference store: {} failed its integrity check: {}", path_, first.substr(0, first.find('\n')));
    values_.clear();
    return Outcome::Damaged;
  }
  return Outcome::Ok;
}

SqlitePreferences::Outcome SqlitePreferences::UseWriteAheadLog() {
#ifdef __EMSCRIPTEN__
  // The browser's files have no shared memory for a log, and each flush to IndexedDB stores the
  // changed files whole in one transaction: a rollback journal there.
  const char* journal = "PRAGMA journal_mode=DELETE";
#else
  const char* journal = "PRAGMA journal_mode=WAL";
#endif
  for (const char* sql : {journal, "PRAGMA synchronous=FULL"}) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failed("cannot set up", rc);
  }
  return Outcome::Ok;
}

void SqlitePreferences::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqlitePreferences::MoveAside() {
  namespace fs = std::filesystem;
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  std::string target = path_ + ".broken-" + stamp;
  // Never over an earlier broken file moved aside in the same second.
  for (int n = 2; fs::exists(target) || fs::exists(target + "-wal"); ++n)
    target = path_ + ".broken-" + stamp + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path_, target, ec);
  if (ec) {
    spdlog::error("preference store: could not move the damaged {} aside: {}", path_, ec.message());
    trouble_ = StoreTrouble::NotWritable;
    return;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, target + suffix, ignored);
  }
  movedAside_ = target;
  spdlog::error("preference store: moved the damaged store aside to {} and started a fresh one", target);
}

int SqlitePreferences::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

std::string SqlitePreferences::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

void SqlitePreferences::SetInt(const std::string& key, int value) {
  values_[key] = value;
  dirty_.insert(key);
}

void SqlitePreferences::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  dirty_.insert(key);
}

bool SqlitePreferences::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void SqlitePreferences::DeleteKey(const std::string& key) {
  values_.erase(key);
  dirty_.insert(key);
}

// After a failure the file may hold less than the memory does (it was made anew, or never had the
// writes that failed): everything is written again.
bool SqlitePreferences::ReopenForWriting() {
  if (OpenConnection(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path_) != Outcome::Ok) return false;
  int version = 0;
  Outcome o = ReadVersion(version);
  if (o == Outcome::Ok && version > kSchemaVersion) {
    spdlog::error("preference store: {} now holds a newer game's store; not written", path_);
    newer_ = true;
    o = Outcome::Newer;
  }
  if (o == Outcome::Ok && version == 0) o = CreateSchema();
  if (o == Outcome::Ok) o = UseWriteAheadLog();
  if (o == Outcome::Ok && sqlite3_db_readonly(db_, "main") != 0) {
    trouble_ = StoreTrouble::NotWritable;
    o = Outcome::Unavailable;
  }
  if (o != Outcome::Ok) {
    if (o == Outcome::Damaged) trouble_ = StoreTrouble::DiskError;
    Close();
    return false;
  }
  for (const auto& [key, value] : values_) dirty_.insert(key);
  return true;
}

bool SqlitePreferences::WritePending() {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Failed("cannot save", SQLITE_ERROR);
    return false;
  }
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  int rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?)", -1, &put, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?", -1, &del, nullptr);
  for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
    auto found = values_.find(*it);
    sqlite3_stmt* st = found == values_.end() ? del : put;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, it->c_str(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
    if (found != values_.end()) {
      if (auto* i = std::get_if<int>(&found->second)) {
        sqlite3_bind_int(st, 2, kTypeInt);
        sqlite3_bind_int(st, 3, *i);
      } else {
        const auto& s = std::get<std::string>(found->second);
        sqlite3_bind_int(st, 2, kTypeString);
        sqlite3_bind_text(st, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Failed("cannot save", rc);
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  if (rc != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool SqlitePreferences::Save() {
  if (dirty_.empty()) return true;
  if (!loaded_) {
    // Never write over a store that could not be read: it may hold the player's creature.
    spdlog::error("preference store: {} was not read; nothing is written to it", path_);
    return false;
  }
  bool ok = (writable_ && db_) || ReopenForWriting();
  if (ok) ok = WritePending();
  if (ok) {
    dirty_.clear();
    writable_ = true;
    trouble_ = StoreTrouble::None;
  } else {
    // A fresh connection next time: the failure may have left this one unusable (the folder
    // remounted, the disk swapped).
    Close();
    writable_ = false;
  }
  if (onSave_) onSave_(ok, trouble_);
  if (ok && onCommitted_) onCommitted_();
  return ok;
}

DataFolderLock::DataFolderLock(const std::string& dir) {
  std::string path = dir + "/pelluvia.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A folder that cannot be written now still has the lock file of earlier runs, and a lock
  // needs only a file open for reading.
  const int writeErrno = fd_ < 0 ? errno : 0;
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = "cannot open " + path + ": " + std::strerror(writeErrno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    busy_ = errno == EWOULDBLOCK;
    error_ = busy_ ? "another Pelluvia is already running on " + dir : "cannot lock " + path + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
  }
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/pelluvia";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/pelluvia";
}

}  // namespace pelluvia
