#include "storage/sqlite/SqliteSchema.h"

#include <string>

namespace pelluvia::server::sqlite {
namespace {

// Each entry takes the schema from version i to i + 1. Append only.
const char* const kSteps[] = {
    R"sql(
CREATE TABLE notices(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  notice_id TEXT NOT NULL,
  text TEXT NOT NULL,
  link_url TEXT NOT NULL,
  image_url TEXT NOT NULL,
  appid TEXT NOT NULL,
  osname TEXT NOT NULL,
  version TEXT NOT NULL,
  published_at INTEGER NOT NULL,
  withdrawn_at INTEGER);
CREATE TABLE ad_types(appid TEXT PRIMARY KEY, record TEXT NOT NULL);
CREATE TABLE transfer_codes(
  code_hash BLOB PRIMARY KEY,
  user_id TEXT NOT NULL,
  name TEXT NOT NULL,
  date_text TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER,
  revoked_at INTEGER) WITHOUT ROWID;
CREATE INDEX transfer_codes_by_user ON transfer_codes(user_id);
CREATE INDEX transfer_codes_by_expiry ON transfer_codes(expires_at);
CREATE TABLE revision(id INTEGER PRIMARY KEY CHECK (id = 1), value INTEGER NOT NULL);
INSERT INTO revision(id, value) VALUES (1, 1);
)sql",
    R"sql(
CREATE TABLE house_ads(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  ad_id TEXT NOT NULL,
  title TEXT NOT NULL,
  text TEXT NOT NULL,
  link_url TEXT NOT NULL,
  image_url TEXT NOT NULL,
  appid TEXT NOT NULL,
  osname TEXT NOT NULL,
  version TEXT NOT NULL,
  published_at INTEGER NOT NULL,
  withdrawn_at INTEGER);
CREATE TABLE page_views(
  day TEXT NOT NULL,
  page TEXT NOT NULL,
  views INTEGER NOT NULL,
  PRIMARY KEY(day, page)) WITHOUT ROWID;
)sql",
    // Codes are replaced per issuing game, never per user id; a redeem remembers its key.
    R"sql(
ALTER TABLE transfer_codes ADD COLUMN issuer BLOB;
ALTER TABLE transfer_codes ADD COLUMN redeem_key BLOB;
DROP INDEX transfer_codes_by_user;
CREATE INDEX transfer_codes_by_issuer ON transfer_codes(issuer) WHERE issuer IS NOT NULL;
)sql",
    // Reminder schedules of browser games, sent by Web Push. send_at is when a reminder may next go
    // out: its time at first, later the end of a lease or the time of a retry.
    R"sql(
CREATE TABLE push_subscriptions(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  endpoint TEXT NOT NULL UNIQUE,
  p256dh BLOB NOT NULL,
  auth BLOB NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE TABLE push_reminders(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  subscription INTEGER NOT NULL REFERENCES push_subscriptions(id) ON DELETE CASCADE,
  due_at INTEGER NOT NULL,
  send_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  title TEXT NOT NULL,
  text TEXT NOT NULL,
  kind TEXT NOT NULL);
CREATE INDEX push_reminders_by_send ON push_reminders(send_at);
CREATE INDEX push_reminders_by_subscription ON push_reminders(subscription, kind, due_at);
)sql",
};

}  // namespace

void MigrateSchema(Connection& db) {
  db.Exec("BEGIN IMMEDIATE");
  try {
    db.Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    auto rows = db.Query("SELECT version FROM schema_version");
    int64_t version = rows.empty() ? 0 : std::stoll(*rows[0][0]);
    if (rows.empty()) db.Query("INSERT INTO schema_version(version) VALUES (0)");
    const int64_t target = static_cast<int64_t>(std::size(kSteps));
    for (; version < target; ++version) db.Exec(kSteps[version]);
    db.Query("UPDATE schema_version SET version = ?1", {Param::Int(version)});
    db.Exec("COMMIT");
  } catch (...) {
    db.Exec("ROLLBACK");
    throw;
  }
}

}  // namespace pelluvia::server::sqlite
