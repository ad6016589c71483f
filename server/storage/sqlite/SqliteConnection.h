// One SQLite connection with its prepared statements, set up for a durable WAL database.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelluvia::server::sqlite {

// A bound parameter: text, blob (raw bytes) or integer.
struct Param {
  enum class Kind { kText, kBlob, kInt, kNull } kind;
  std::string text;
  int64_t number = 0;
  static Param Text(std::string v) { return {Kind::kText, std::move(v), 0}; }
  static Param Blob(std::string v) { return {Kind::kBlob, std::move(v), 0}; }
  static Param Int(int64_t v) { return {Kind::kInt, {}, v}; }
  static Param Null() { return {Kind::kNull, {}, 0}; }
};

using Row = std::vector<std::optional<std::string>>;  // column texts; nullopt for NULL

class Connection {
 public:
  // How long a statement waits for another connection's lock before it fails.
  static constexpr int kBusyTimeoutMs = 5000;

  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs a constant statement with no parameters (pragmas, DDL, BEGIN/COMMIT).
  void Exec(const char* sql);
  // Runs a prepared statement (prepared once per connection) and returns its rows.
  std::vector<Row> Query(const char* sql, const std::vector<Param>& params = {});
  int64_t Changes() const { return sqlite3_changes64(db_); }
  int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  // The last statement failed on a UNIQUE or PRIMARY KEY constraint.
  bool LastWasConstraint() const { return lastCode_ == SQLITE_CONSTRAINT; }
  sqlite3* raw() { return db_; }

 private:
  sqlite3_stmt* Prepare(const char* sql);
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
  int lastCode_ = SQLITE_OK;
};

}  // namespace pelluvia::server::sqlite
