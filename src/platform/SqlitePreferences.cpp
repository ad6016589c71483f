#include "platform/SqlitePreferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace pelluvia {

namespace {
constexpr int kSchemaVersion = 1;
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    spdlog::error("preference store: {} ({})", err ? err : "unknown error", sql);
    sqlite3_free(err);
    return false;
  }
  return true;
}
}  // namespace

SqlitePreferences::SqlitePreferences(const std::string& path) : path_(path) {
  // The file is read before anything is written to it (the journal mode is part of the file), so a
  // file that is not ours is moved aside exactly as it was.
  if (!Open() || !Load() || !UseWriteAheadLog()) {
    Close();
    MoveAside();
    values_.clear();
    if (!Open() || !Load() || !UseWriteAheadLog())
      spdlog::error("preference store: cannot create {}; changes will not be saved", path_);
  }
}

SqlitePreferences::~SqlitePreferences() { Close(); }

bool SqlitePreferences::Open() {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    spdlog::error("preference store: cannot open {}: {}", path_, db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  return true;
}

bool SqlitePreferences::UseWriteAheadLog() {
  return Exec(db_, "PRAGMA journal_mode=WAL") && Exec(db_, "PRAGMA synchronous=FULL");
}

void SqlitePreferences::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqlitePreferences::Load() {
  sqlite3_stmt* st = nullptr;
  int version = -1;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK) {
    spdlog::error("preference store: {} is not readable: {}", path_, sqlite3_errmsg(db_));
    return false;
  }
  if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  if (version > kSchemaVersion) {
    spdlog::error("preference store: {} has schema {} from a newer game (this one knows {})", path_, version,
                  kSchemaVersion);
    return false;
  }
  if (version == 0) {
    if (!Exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)") ||
        !Exec(db_, "PRAGMA user_version=1"))
      return false;
  }
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    spdlog::error("preference store: {} is not readable: {}", path_, sqlite3_errmsg(db_));
    return false;
  }
  int rc;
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
    spdlog::error("preference store: {} is damaged: {}", path_, sqlite3_errmsg(db_));
    return false;
  }
  return true;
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
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, target + suffix, ignored);
  }
  if (ec) {
    spdlog::error("preference store: could not move {} aside: {}", path_, ec.message());
  } else {
    movedAside_ = target;
    spdlog::error("preference store: moved the unreadable store aside to {} and started a fresh one", target);
  }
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

bool SqlitePreferences::Save() {
  if (dirty_.empty()) return true;
  if (!db_) return false;
  if (!Exec(db_, "BEGIN IMMEDIATE")) return false;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  bool ok = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?)", -1, &put,
                               nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?", -1, &del, nullptr) == SQLITE_OK;
  for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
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
    ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) spdlog::error("preference store: write of {} failed: {}", *it, sqlite3_errmsg(db_));
  }
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  if (!ok || !Exec(db_, "COMMIT")) {
    Exec(db_, "ROLLBACK");
    return false;
  }
  dirty_.clear();
  return true;
}

DataFolderLock::DataFolderLock(const std::string& dir) {
  std::string path = dir + "/pelluvia.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = "cannot open " + path + ": " + std::strerror(errno);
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
