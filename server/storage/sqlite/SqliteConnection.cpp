/*
 * Opens and configures a database handle, then runs SQL on it either directly (Exec) or through
 * cached prepared statements (Query). Failures are thrown as runtime_error, and the result code of
 * the last run is kept so that a caller catching the exception can tell a constraint violation
 * from other errors.
 */
#include "storage/sqlite/SqliteConnection.h"

#include <stdexcept>

namespace pelluvia::server::sqlite {

Connection::Connection(const std::string& path) {
  // NOMUTEX leaves out SQLite's own locking of the handle, so two threads must not use one
  // Connection at the same time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open usually still leaves a handle that must be closed, and the message has to be
    // copied before that.
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  Exec("PRAGMA journal_mode=WAL");
  // Full sync: a commit that returned survives a power cut.
  Exec("PRAGMA synchronous=FULL");
  // Off by default in SQLite and set per connection; deleting a push subscription relies on it to
  // remove the reminders too.
  Exec("PRAGMA foreign_keys=ON");
  // After a checkpoint the log is cut back to this size, so it never stays large.
  Exec("PRAGMA journal_size_limit=16777216");
  Exec("PRAGMA wal_autocheckpoint=1000");
}

Connection::~Connection() {
  // Statements go first: sqlite3_close refuses to close a handle that still has some.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void Connection::Exec(const char* sql) {
  char* error = nullptr;
  lastCode_ = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  if (lastCode_ != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(std::string("sqlite: ") + message + " in: " + sql);
  }
}

sqlite3_stmt* Connection::Prepare(const char* sql) {
  // The map compares addresses, not text, so `sql` must be a string literal or otherwise stay
  // unchanged at its address as long as the connection lives.
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_) + " in: " + sql);
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

std::vector<Row> Connection::Query(const char* sql, const std::vector<Param>& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    const Param& p = params[i];
    switch (p.kind) {
      case Param::Kind::kText:
        sqlite3_bind_text64(stmt, index, p.text.data(), p.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      case Param::Kind::kBlob:
        sqlite3_bind_blob64(stmt, index, p.text.data(), p.text.size(), SQLITE_TRANSIENT);
        break;
      case Param::Kind::kInt:
        sqlite3_bind_int64(stmt, index, p.number);
        break;
      case Param::Kind::kNull:
        sqlite3_bind_null(stmt, index);
        break;
    }
  }
  std::vector<Row> rows;
  for (;;) {
    lastCode_ = sqlite3_step(stmt);
    if (lastCode_ == SQLITE_DONE) break;
    if (lastCode_ != SQLITE_ROW) {
      const int code = sqlite3_extended_errcode(db_);
      std::string message = sqlite3_errmsg(db_);
      sqlite3_reset(stmt);
      // The low byte is the primary code: a UNIQUE failure, 2067, becomes 19, SQLITE_CONSTRAINT,
      // which LastWasConstraint() compares with.
      lastCode_ = code & 0xFF;
      throw std::runtime_error("sqlite: " + message);
    }
    Row row;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else {
        // Asking for a blob turns an integer into its text, so 42 comes back as "42". An empty
        // blob gives a null pointer, hence the "".
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
        row.emplace_back(std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_reset(stmt);
  lastCode_ = SQLITE_OK;
  return rows;
}

}  // namespace pelluvia::server::sqlite
