/*
 * Keeps notices, ads, page views, transfer codes and push reminders in PostgreSQL. Construction
 * migrates the schema on a throwaway connection and then sets up the group writer; pooled
 * connections are opened only when a call first needs one. A call holding a Lease runs prepared
 * statements by name and reads the columns by position, so the SQL, the argument lists and the
 * reading code must change together. Publishing and withdrawing raise the revision counter in the
 * same statement that changes the row, so neither is ever committed alone. The pool's count and
 * idle list are guarded by mutex_.
 */
#include "storage/postgres/PostgresStore.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "storage/postgres/PostgresQuery.h"

namespace pelluvia::server::postgres {
namespace {

// The name is what Run is given, and $1, $2 and so on are filled in the order of the arguments
// there. Nothing ties the two at compile time: a wrong name or count shows only when the call
// runs.
struct Statement {
  const char* name;
  const char* sql;
};

// Every statement the store runs, prepared on each new connection.
const Statement kStatements[] = {
    {"revision", "SELECT value FROM revision WHERE id = 1"},
    {"list_notices",
     "SELECT seq, notice_id, text, link_url, image_url, appid, osname, version, published_at "
     "FROM notices WHERE withdrawn_at IS NULL ORDER BY seq"},
    {"publish_notice",
     "WITH added AS (INSERT INTO notices(notice_id, text, link_url, image_url, appid, osname, version, published_at) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8::bigint) RETURNING seq), "
     "bumped AS (UPDATE revision SET value = value + 1 WHERE id = 1) SELECT seq FROM added"},
    {"withdraw_notice",
     "WITH gone AS (UPDATE notices SET withdrawn_at = extract(epoch FROM now())::bigint "
     "WHERE seq = $1::bigint AND withdrawn_at IS NULL RETURNING seq), "
     "bumped AS (UPDATE revision SET value = value + 1 WHERE id = 1 AND EXISTS (SELECT 1 FROM gone)) "
     "SELECT count(*) FROM gone"},
    {"list_ad_types", "SELECT appid, record FROM ad_types ORDER BY appid"},
    {"set_ad_type",
     "WITH put AS (INSERT INTO ad_types(appid, record) VALUES ($1, $2) "
     "ON CONFLICT (appid) DO UPDATE SET record = excluded.record) "
     "UPDATE revision SET value = value + 1 WHERE id = 1"},
    {"list_house_ads",
     "SELECT seq, ad_id, title, text, link_url, image_url, appid, osname, version, published_at "
     "FROM house_ads WHERE withdrawn_at IS NULL ORDER BY seq"},
    {"publish_house_ad",
     "WITH added AS (INSERT INTO house_ads(ad_id, title, text, link_url, image_url, appid, osname, version, "
     "published_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9::bigint) RETURNING seq), "
     "bumped AS (UPDATE revision SET value = value + 1 WHERE id = 1) SELECT seq FROM added"},
    {"withdraw_house_ad",
     "WITH gone AS (UPDATE house_ads SET withdrawn_at = extract(epoch FROM now())::bigint "
     "WHERE seq = $1::bigint AND withdrawn_at IS NULL RETURNING seq), "
     "bumped AS (UPDATE revision SET value = value + 1 WHERE id = 1 AND EXISTS (SELECT 1 FROM gone)) "
     "SELECT count(*) FROM gone"},
    {"add_page_views",
     "INSERT INTO page_views(day, page, views) VALUES ($1, $2, $3::bigint) "
     "ON CONFLICT (day, page) DO UPDATE SET views = page_views.views + excluded.views"},
    {"page_views", "SELECT day, page, views FROM page_views WHERE day >= $1 AND day <= $2 ORDER BY day, page"},
    // Revoking the issuer's earlier codes and adding the new one is one statement, so one transaction.
    {"issue_code",
     "WITH revoked AS (UPDATE transfer_codes SET revoked_at = $5::bigint "
     "WHERE $7::bytea IS NOT NULL AND issuer = $7::bytea AND used_at IS NULL AND revoked_at IS NULL) "
     "INSERT INTO transfer_codes(code_hash, user_id, name, date_text, created_at, expires_at, issuer) "
     "VALUES ($1::bytea, $2, $3, $4, $5::bigint, $6::bigint, $7::bytea)"},
    {"redeem_code",
     "WITH spent AS (UPDATE transfer_codes SET used_at = $2::bigint, redeem_key = $3::bytea "
     "WHERE code_hash = $1::bytea AND used_at IS NULL AND revoked_at IS NULL AND expires_at > $2::bigint "
     "RETURNING name, date_text) "
     "SELECT name, date_text FROM spent UNION ALL "
     "SELECT name, date_text FROM transfer_codes WHERE code_hash = $1::bytea AND redeem_key = $3::bytea "
     "AND used_at > $4::bigint AND NOT EXISTS (SELECT 1 FROM spent)"},
    {"redeem_replay",
     "SELECT name, date_text FROM transfer_codes WHERE code_hash = $1::bytea AND redeem_key = $2::bytea "
     "AND used_at > $3::bigint"},
    {"purge_codes",
     "DELETE FROM transfer_codes WHERE expires_at <= $1::bigint OR used_at <= $2::bigint OR revoked_at IS NOT NULL"},
    {"code_stats",
     "SELECT count(*) FILTER (WHERE used_at IS NULL AND revoked_at IS NULL AND expires_at > $1::bigint), "
     "count(*) FILTER (WHERE used_at IS NOT NULL), "
     "count(*) FILTER (WHERE used_at IS NULL AND revoked_at IS NOT NULL), "
     "count(*) FILTER (WHERE used_at IS NULL AND revoked_at IS NULL AND expires_at <= $1::bigint) "
     "FROM transfer_codes"},
    {"push_upsert_subscription",
     "INSERT INTO push_subscriptions(endpoint, p256dh, auth, updated_at) VALUES ($1, $2::bytea, $3::bytea, $4::bigint) "
     "ON CONFLICT (endpoint) DO UPDATE SET p256dh = excluded.p256dh, auth = excluded.auth, "
     "updated_at = excluded.updated_at RETURNING id"},
    {"push_delete_subscription_by_endpoint", "DELETE FROM push_subscriptions WHERE endpoint = $1"},
    {"push_clear_reminders", "DELETE FROM push_reminders WHERE subscription = $1::bigint"},
    {"push_add_reminder",
     "INSERT INTO push_reminders(subscription, due_at, send_at, title, text, kind) "
     "VALUES ($1::bigint, $2::bigint, $2::bigint, $3, $4, $5)"},
    // Rows another server is claiming are skipped, not waited for. Of several due reminders of one
    // kind, the latest says what the others would (equal times: the one scheduled last): the
    // others go unsent.
    {"push_claim",
     "WITH due AS (SELECT r.id, r.kind <> '' AND EXISTS (SELECT 1 FROM push_reminders AS later "
     "WHERE later.subscription = r.subscription AND later.kind = r.kind AND later.due_at <= $1::bigint "
     "AND (later.due_at > r.due_at OR (later.due_at = r.due_at AND later.id > r.id))) AS superseded "
     "FROM push_reminders AS r WHERE r.send_at <= $1::bigint ORDER BY r.send_at, r.id LIMIT $3::int "
     "FOR UPDATE OF r SKIP LOCKED), "
     "gone AS (DELETE FROM push_reminders AS g USING due WHERE g.id = due.id AND due.superseded), "
     "claimed AS (UPDATE push_reminders AS r SET send_at = $2::bigint FROM due WHERE r.id = due.id "
     "AND NOT due.superseded RETURNING r.id, r.subscription, r.due_at, r.title, r.text, r.kind, r.attempts) "
     "SELECT c.id, c.subscription, c.due_at, c.title, c.text, c.kind, c.attempts, s.endpoint, s.p256dh, s.auth "
     "FROM claimed AS c JOIN push_subscriptions AS s ON s.id = c.subscription ORDER BY c.due_at, c.id"},
    {"push_delete_reminder", "DELETE FROM push_reminders WHERE id = $1::bigint"},
    // Older ones of its kind still waiting (to be tried again) would only say less, and later.
    {"push_delete_older_of_kind",
     "DELETE FROM push_reminders AS older USING push_reminders AS done WHERE done.id = $1::bigint "
     "AND older.subscription = done.subscription AND done.kind <> '' AND older.kind = done.kind "
     "AND (older.due_at < done.due_at OR (older.due_at = done.due_at AND older.id < done.id))"},
    {"push_lock_subscriptions",
     "SELECT id FROM push_subscriptions WHERE id = ANY($1::bigint[]) ORDER BY id FOR UPDATE"},
    {"push_delete_if_done",
     "DELETE FROM push_subscriptions AS s WHERE s.id = $1::bigint AND NOT EXISTS "
     "(SELECT 1 FROM push_reminders WHERE subscription = s.id)"},
    {"push_retry", "UPDATE push_reminders SET send_at = $2::bigint, attempts = attempts + 1 WHERE id = $1::bigint"},
    {"push_drop_subscription", "DELETE FROM push_subscriptions WHERE id = $1::bigint"},
    {"push_stats",
     "SELECT (SELECT count(*) FROM push_subscriptions), count(*), count(*) FILTER (WHERE attempts > 0), "
     "count(*) FILTER (WHERE send_at <= $1::bigint), min(send_at) FROM push_reminders"},
};

// Each entry takes the schema from version i to i + 1. Append only.
const char* const kSteps[] = {
    R"sql(
CREATE TABLE notices(
  seq BIGSERIAL PRIMARY KEY,
  notice_id TEXT NOT NULL,
  text TEXT NOT NULL,
  link_url TEXT NOT NULL,
  image_url TEXT NOT NULL,
  appid TEXT NOT NULL,
  osname TEXT NOT NULL,
  version TEXT NOT NULL,
  published_at BIGINT NOT NULL,
  withdrawn_at BIGINT);
CREATE TABLE ad_types(appid TEXT PRIMARY KEY, record TEXT NOT NULL);
CREATE TABLE transfer_codes(
  code_hash BYTEA PRIMARY KEY,
  user_id TEXT NOT NULL,
  name TEXT NOT NULL,
  date_text TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  used_at BIGINT,
  revoked_at BIGINT)
  WITH (fillfactor = 70);  -- room on each page, so marking a code used rewrites no index
CREATE INDEX transfer_codes_by_user ON transfer_codes(user_id);
CREATE INDEX transfer_codes_by_expiry ON transfer_codes(expires_at);
CREATE TABLE revision(id INTEGER PRIMARY KEY CHECK (id = 1), value BIGINT NOT NULL);
INSERT INTO revision(id, value) VALUES (1, 1);
)sql",
    R"sql(
CREATE TABLE house_ads(
  seq BIGSERIAL PRIMARY KEY,
  ad_id TEXT NOT NULL,
  title TEXT NOT NULL,
  text TEXT NOT NULL,
  link_url TEXT NOT NULL,
  image_url TEXT NOT NULL,
  appid TEXT NOT NULL,
  osname TEXT NOT NULL,
  version TEXT NOT NULL,
  published_at BIGINT NOT NULL,
  withdrawn_at BIGINT);
CREATE TABLE page_views(
  day TEXT NOT NULL,
  page TEXT NOT NULL,
  views BIGINT NOT NULL,
  PRIMARY KEY(day, page));
)sql",
    // Codes are replaced per issuing game, never per user id; a redeem remembers its key.
    R"sql(
ALTER TABLE transfer_codes ADD COLUMN issuer BYTEA, ADD COLUMN redeem_key BYTEA;
DROP INDEX transfer_codes_by_user;
CREATE INDEX transfer_codes_by_issuer ON transfer_codes(issuer) WHERE issuer IS NOT NULL;
)sql",
    // Reminder schedules of browser games, sent by Web Push. send_at is when a reminder may next go
    // out: its time at first, later the end of a lease or the time of a retry.
    R"sql(
CREATE TABLE push_subscriptions(
  id BIGSERIAL PRIMARY KEY,
  endpoint TEXT NOT NULL UNIQUE,
  p256dh BYTEA NOT NULL,
  auth BYTEA NOT NULL,
  updated_at BIGINT NOT NULL);
CREATE TABLE push_reminders(
  id BIGSERIAL PRIMARY KEY,
  subscription BIGINT NOT NULL REFERENCES push_subscriptions(id) ON DELETE CASCADE,
  due_at BIGINT NOT NULL,
  send_at BIGINT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  title TEXT NOT NULL,
  text TEXT NOT NULL,
  kind TEXT NOT NULL);
CREATE INDEX push_reminders_by_send ON push_reminders(send_at);
CREATE INDEX push_reminders_by_subscription ON push_reminders(subscription, kind, due_at);
)sql",
};

// libpq hands out an empty string for SQL NULL, so a NULL reads as "" here, while Int below throws
// on it. Columns that may be NULL need PQgetisnull first, as in PushStats.
std::string Text(const Result& r, int row, int column) { return PQgetvalue(r.get(), row, column); }
int64_t Int(const Result& r, int row, int column) { return std::stoll(PQgetvalue(r.get(), row, column)); }

// All pending steps run in one transaction, which PostgreSQL allows for table changes too, so a
// failing step leaves the old schema and the old version number. With four steps and a stored
// version of 2, kSteps[2] and kSteps[3] run and 4 is written.
void Migrate(PGconn* db) {
  Exec(db, "BEGIN");
  try {
    // Several servers may start at once: one migrates while the others wait here.
    Exec(db, "SELECT pg_advisory_xact_lock(7410286)");
    // This and the read below must follow the lock: a server that had to wait then finds the
    // version the first one committed, and runs no step twice.
    Exec(db, "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    Result rows = Exec(db, "SELECT version FROM schema_version");
    int64_t version = PQntuples(rows.get()) == 0 ? 0 : Int(rows, 0, 0);
    // The UPDATE at the end needs a row to change, so a new database gets one here.
    if (PQntuples(rows.get()) == 0) Exec(db, "INSERT INTO schema_version(version) VALUES (0)");
    const int64_t target = static_cast<int64_t>(std::size(kSteps));
    // A stored version above the target skips the loop and is written back as it was, so an older
    // program does not lower it.
    for (; version < target; ++version) Exec(db, kSteps[version]);
    const std::string update = "UPDATE schema_version SET version = " + std::to_string(version);
    Exec(db, update.c_str());  // a number we made, not outside input
    // The commit also releases the advisory lock, which lasts as long as its transaction, and lets
    // the next waiting server go on.
    Exec(db, "COMMIT");
  } catch (...) {
    // PQexec and not Exec: a rollback that fails as well must not throw in place of the error
    // being passed on.
    PQclear(PQexec(db, "ROLLBACK"));
    throw;
  }
}

}  // namespace

// Holds one pooled connection for the length of a scope. If Acquire throws, no Lease exists and
// the destructor does not run, which is why Acquire takes back its own count.
class PostgresStore::Lease {
 public:
  explicit Lease(PostgresStore& store) : store_(store), db_(store.Acquire()) {}
  // Only a live connection outside a transaction goes back to the pool. One still inside a
  // transaction, say after a failed ROLLBACK, would make the next borrower's statements part of
  // it, so it is closed instead.
  ~Lease() { store_.Release(db_, PQstatus(db_) == CONNECTION_OK && PQtransactionStatus(db_) == PQTRANS_IDLE); }
  PGconn* get() { return db_; }

 private:
  PostgresStore& store_;
  PGconn* db_;
};

namespace {
// Of the store's connections, one in eight writes groups (at least one). The database shares each
// WAL flush among the commits that reach it meanwhile, so a few groups side by side fill the flushes
// as well as one would, and run their statements on several backends instead of one.
int WritersOf(int connections) { return std::max(1, connections / 8); }
}  // namespace

// The writer's share comes off the pool's: 16 connections make 2 writers and a pool of 14. Both
// sides have a minimum of one, so asking for 1 allows 2 in total.
PostgresStore::PostgresStore(std::string conninfo, int connections)
    : conninfo_(std::move(conninfo)),
      maxOpen_(static_cast<size_t>(std::max(1, connections - WritersOf(connections)))) {
  // Plain Connect, as preparing a statement needs its tables, and on an empty database these exist
  // only after Migrate.
  PGconn* first = Connect();
  try {
    Migrate(first);
  } catch (...) {
    PQfinish(first);
    throw;
  }
  PQfinish(first);  // pooled connections are made with their statements prepared
  // The callback holds `this` and is called whenever a writer slot has no connection, also after
  // one was lost, so the store must stay in place while the writer lives.
  writer_ = std::make_unique<PostgresWriter>([this] { return ConnectPrepared(); }, WritersOf(connections));
}

// No call may still be running: only connections back in idle_ are closed here, and one on loan
// would be returned to a pool that is gone.
PostgresStore::~PostgresStore() {
  writer_.reset();
  for (PGconn* db : idle_) PQfinish(db);
}

// Returns an open connection that the caller must finish, or throws and leaves nothing open.
PGconn* PostgresStore::Connect() {
  PGconn* db = PQconnectdb(conninfo_.c_str());
  if (PQstatus(db) != CONNECTION_OK) {
    // Copied before PQfinish, which frees the buffer the message lives in. A failed attempt still
    // yields an object that has to be finished.
    std::string message = PQerrorMessage(db);
    PQfinish(db);
    throw std::runtime_error("postgres connect: " + message);
  }
  PQsetNoticeProcessor(db, [](void*, const char*) {}, nullptr);  // "already exists, skipping" and the like
  return db;
}

// Prepared statements belong to one session, so each new connection goes through the whole table.
// The first that fails closes the connection, so a half-prepared one never reaches the pool or the
// writer.
PGconn* PostgresStore::ConnectPrepared() {
  PGconn* db = Connect();
  for (const Statement& s : kStatements) {
    // No parameter types are given, so the server infers them from the SQL. That is what casts
    // such as $1::bytea and $8::bigint settle, and a parameter sent in binary form is read
    // according to that type.
    Result prepared(PQprepare(db, s.name, s.sql, 0, nullptr), &PQclear);
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
      std::string message = PQerrorMessage(db);
      PQfinish(db);
      throw std::runtime_error(std::string("postgres prepare ") + s.name + ": " + message);
    }
  }
  return db;
}

// Hands out the connection returned last, or opens one while fewer than maxOpen_ exist; otherwise
// it waits, with no time limit. A thread that already holds a Lease should not take a second: with
// a full pool it could wait for itself.
PGconn* PostgresStore::Acquire() {
  {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !idle_.empty() || open_ < maxOpen_; });
    if (!idle_.empty()) {
      PGconn* db = idle_.back();
      idle_.pop_back();
      return db;
    }
    // The place is taken under the lock but the connection made outside it, so a slow connect does
    // not hold up other callers. With maxOpen_ at 14 and 13 open, this caller makes it 14 and the
    // next one waits.
    ++open_;
  }
  try {
    return ConnectPrepared();
  } catch (...) {
    std::lock_guard lock(mutex_);
    // Gives the place back and wakes one waiter, which may now try to connect itself; without this
    // each failed connect would shrink the pool for good.
    --open_;
    released_.notify_one();
    throw;
  }
}

// Ends a loan. Either branch makes the condition in Acquire true, by a connection in idle_ or by a
// lower open_, and for one caller, so waking one is enough.
void PostgresStore::Release(PGconn* db, bool healthy) {
  {
    std::lock_guard lock(mutex_);
    if (healthy) {
      idle_.push_back(db);
    } else {
      PQfinish(db);  // a broken connection is replaced by a fresh one on demand
      --open_;
    }
  }
  released_.notify_one();
}

// The migration starts the counter at 1; 0 is returned only if its row is missing.
int64_t PostgresStore::Revision() {
  Lease db(*this);
  Result r = Run(db.get(), "revision", {});
  return PQntuples(r.get()) == 0 ? 0 : Int(r, 0, 0);
}

std::vector<Notice> PostgresStore::ListNotices() {
  Lease db(*this);
  Result r = Run(db.get(), "list_notices", {});
  std::vector<Notice> notices;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    // Column numbers follow the SELECT list and the braces follow the field order of Notice: a
    // column added in the middle shifts everything after it.
    notices.push_back({Int(r, i, 0), Text(r, i, 1), Text(r, i, 2), Text(r, i, 3), Text(r, i, 4), Text(r, i, 5),
                       Text(r, i, 6), Text(r, i, 7), Int(r, i, 8)});
  }
  return notices;
}

// Returns the seq the database assigned. Nothing reads from the `bumped` part of the statement,
// yet PostgreSQL runs a data-changing WITH part to its end regardless, so the revision still
// rises.
int64_t PostgresStore::PublishNotice(const Notice& n) {
  Lease db(*this);
  Result r = Run(db.get(), "publish_notice",
                 {{n.id}, {n.text}, {n.linkUrl}, {n.imageUrl}, {n.appid}, {n.osname}, {n.version},
                  {std::to_string(n.publishedAt)}});
  return Int(r, 0, 0);
}

bool PostgresStore::WithdrawNotice(int64_t seq) {
  Lease db(*this);
  Result r = Run(db.get(), "withdraw_notice", {{std::to_string(seq)}});
  // count(*) gives a row even when nothing matched. A seq that is unknown or already withdrawn
  // counts 0: the answer is false and the revision stays as it was.
  return Int(r, 0, 0) > 0;
}

std::vector<AdTypeEntry> PostgresStore::ListAdTypes() {
  Lease db(*this);
  Result r = Run(db.get(), "list_ad_types", {});
  std::vector<AdTypeEntry> entries;
  for (int i = 0; i < PQntuples(r.get()); ++i) entries.push_back({Text(r, i, 0), Text(r, i, 1)});
  return entries;
}

// Inserts or overwrites the record of an appid. The revision rises on each call, even when the
// record is the same as before.
void PostgresStore::SetAdType(const AdTypeEntry& entry) {
  Lease db(*this);
  Run(db.get(), "set_ad_type", {{entry.appid}, {entry.recordJson}});
}

std::vector<HouseAd> PostgresStore::ListHouseAds() {
  Lease db(*this);
  Result r = Run(db.get(), "list_house_ads", {});
  std::vector<HouseAd> ads;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    // Read by position as in ListNotices, but title sits at column 2, so the later ones move up by
    // one and published_at is column 9.
    ads.push_back({Int(r, i, 0), Text(r, i, 1), Text(r, i, 2), Text(r, i, 3), Text(r, i, 4), Text(r, i, 5),
                   Text(r, i, 6), Text(r, i, 7), Text(r, i, 8), Int(r, i, 9)});
  }
  return ads;
}

// Nine arguments for $1 to $9 in the INSERT's column order. Eight are text, so two swapped ones
// would be stored without an error.
int64_t PostgresStore::PublishHouseAd(const HouseAd& a) {
  Lease db(*this);
  Result r = Run(db.get(), "publish_house_ad",
                 {{a.id}, {a.title}, {a.text}, {a.linkUrl}, {a.imageUrl}, {a.appid}, {a.osname}, {a.version},
                  {std::to_string(a.publishedAt)}});
  return Int(r, 0, 0);
}

// True only for the call that withdrew the ad; a repeat finds withdrawn_at set and returns false.
bool PostgresStore::WithdrawHouseAd(int64_t seq) {
  Lease db(*this);
  Result r = Run(db.get(), "withdraw_house_ad", {{std::to_string(seq)}});
  return Int(r, 0, 0) > 0;
}

// Adds to the stored counts: 5 views in the table and 3 in the batch make 8. The batch is one
// transaction because a part left behind by a failure would be counted twice if the batch were
// sent again.
void PostgresStore::AddPageViews(const std::vector<PageViewCount>& counts) {
  if (counts.empty()) return;
  Lease db(*this);
  Exec(db.get(), "BEGIN");
  try {
    for (const PageViewCount& c : counts) Run(db.get(), "add_page_views", {{c.day}, {c.page}, {std::to_string(c.views)}});
    Exec(db.get(), "COMMIT");
  } catch (...) {
    PQclear(PQexec(db.get(), "ROLLBACK"));
    throw;
  }
}

// Both ends are included. Days are stored and compared as text, so the range is right only for a
// format whose text order is its date order, such as zero-padded year, month, day.
std::vector<PageViewCount> PostgresStore::PageViews(const std::string& fromDay, const std::string& toDay) {
  Lease db(*this);
  Result r = Run(db.get(), "page_views", {{fromDay}, {toDay}});
  std::vector<PageViewCount> counts;
  for (int i = 0; i < PQntuples(r.get()); ++i) counts.push_back({Text(r, i, 0), Text(r, i, 1), Int(r, i, 2)});
  return counts;
}

// Blocks until the writer has committed the group holding this code. An empty issuerHash is sent
// as NULL, so nothing is revoked; otherwise the issuer's unused codes are revoked with the insert,
// and stay valid if the insert is refused.
IssueOutcome PostgresStore::IssueCode(const NewCode& code) {
  try {
    writer_->Write({{"issue_code",
                     {{code.codeHash, true}, {code.userId}, {code.name}, {code.dateText}, {std::to_string(code.now)},
                      {std::to_string(code.expiresAt)}, BytesOrNull(code.issuerHash)}}});
  } catch (const QueryError& error) {
    // The hash is the primary key and the table's only unique constraint, so this state can mean
    // nothing else here.
    if (error.sqlState == "23505") return IssueOutcome::kHashTaken;  // unique_violation
    throw;
  }
  return IssueOutcome::kIssued;
}

// Spends a code, or answers again for one spent with the same key within the grace time. With now
// 1000 and a grace of 60, `since` is 940: a use at 941 is answered again, one at 940 is not. The
// result is empty for a code that is unknown, revoked, expired before use, or used with another
// key.
std::optional<RedeemedCode> PostgresStore::RedeemCode(const RedeemAttempt& a) {
  const std::string since = std::to_string(a.now - a.graceSeconds);
  // An empty key goes out as NULL, which equals nothing in SQL, so such a redeem can spend a code
  // but never match an earlier use.
  std::vector<Call> calls{{"redeem_code", {{a.codeHash, true}, {std::to_string(a.now)}, BytesOrNull(a.keyHash), {since}}}};
  if (!a.keyHash.empty()) {
    // The first statement saw the code as it was when it began: a retry racing its own first
    // attempt finds the key only in a fresh look, sent with it as it cannot wait for its answer.
    calls.push_back({"redeem_replay", {{a.codeHash, true}, BytesOrNull(a.keyHash), {since}}});
  }
  std::vector<Result> results = writer_->Write(std::move(calls));
  // Results come in the order of the calls. After a first redeem both may hold a row, since the
  // second statement sees what the first one wrote; both describe the same code, so the first row
  // found will do.
  for (const Result& r : results) {
    if (PQntuples(r.get()) > 0) return RedeemedCode{Text(r, 0, 0), Text(r, 0, 1)};
  }
  return std::nullopt;
}

// The bound for used codes is the exact opposite of the one in RedeemCode: a use is repeatable
// while used_at > now - grace and is deleted once used_at <= now - grace. Both calls should
// therefore be given the same grace. Expired and revoked codes go at once.
int64_t PostgresStore::PurgeCodes(int64_t now, int64_t graceSeconds) {
  Lease db(*this);
  Result r = Run(db.get(), "purge_codes", {{std::to_string(now)}, {std::to_string(now - graceSeconds)}});
  // The number of deleted rows arrives as text, "0" when there were none.
  return std::stoll(PQcmdTuples(r.get()));
}

// Each code falls in exactly one of the four counts: open, used, revoked, expired. Use is looked
// at first, so a used code past its expiry counts as used. With now 1000, an unused code expiring
// at 1000 is expired and one at 1001 is open.
CodeStats PostgresStore::Stats(int64_t now) {
  Lease db(*this);
  Result r = Run(db.get(), "code_stats", {{std::to_string(now)}});
  return {Int(r, 0, 0), Int(r, 0, 1), Int(r, 0, 2), Int(r, 0, 3)};
}

namespace {

// Runs `work` inside BEGIN and COMMIT; rolls back and rethrows when it throws.
template <class Work>
void InTransaction(PGconn* db, Work&& work) {
  // Outside the try: if BEGIN fails there is no transaction to roll back.
  Exec(db, "BEGIN");
  try {
    work();
    Exec(db, "COMMIT");
  } catch (...) {
    // Should this fail too, the connection is still in a transaction, and the Lease closes it on
    // the way out.
    PQclear(PQexec(db, "ROLLBACK"));
    throw;
  }
}

std::string Bytes(const Result& r, int row, int column) {
  // bytea arrives in text form ("\x0a1b..."): decoded here.
  size_t length = 0;
  // The decoded bytes may contain zeros, so the length is taken from libpq and not from a
  // terminator; the buffer is libpq's and goes back through PQfreemem.
  unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r.get(), row, column)), &length);
  if (!raw) throw std::runtime_error("postgres: bytea cannot be read");
  std::string out(reinterpret_cast<char*>(raw), length);
  PQfreemem(raw);
  return out;
}

}  // namespace

// The new list replaces the old one as a whole, and an empty list removes the subscription, so
// none is kept without reminders by this call.
void PostgresStore::ReplacePushSchedule(const PushSubscription& sub, const std::vector<PushReminder>& reminders,
                                        int64_t now) {
  Lease db(*this);
  if (reminders.empty()) {
    Run(db.get(), "push_delete_subscription_by_endpoint", {{sub.endpoint}});  // reminders cascade
    return;
  }
  InTransaction(db.get(), [&] {
    // The upsert returns the id for a new endpoint and for a known one, which keeps its id. It
    // also locks the row until the commit, so two schedules for one endpoint, or a schedule and
    // SettlePushes, take turns.
    Result r = Run(db.get(), "push_upsert_subscription",
                   {{sub.endpoint}, {sub.p256dh, true}, {sub.auth, true}, {std::to_string(now)}});
    const std::string id = Text(r, 0, 0);
    Run(db.get(), "push_clear_reminders", {{id}});
    for (const PushReminder& reminder : reminders)
      Run(db.get(), "push_add_reminder", {{id}, {std::to_string(reminder.at)}, {reminder.title}, {reminder.text}, {reminder.kind}});
  });
}

// Claiming moves send_at to leaseUntil. With now 1000 and a lease until 1060, other servers pass
// over the row until 1060, then may claim it if it was not settled, so a crashed sender loses
// nothing but a reminder can go out twice. Superseded rows count towards the limit but are
// deleted, not returned: a limit of 10 with 4 of them yields 6, so a short or empty answer does
// not prove the queue is empty.
std::vector<DuePush> PostgresStore::ClaimDuePushes(int64_t now, int64_t leaseUntil, int limit) {
  Lease db(*this);
  Result r = Run(db.get(), "push_claim", {{std::to_string(now)}, {std::to_string(leaseUntil)}, {std::to_string(limit)}});
  std::vector<DuePush> due;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    DuePush d;
    d.id = Int(r, i, 0);
    d.subscriptionId = Int(r, i, 1);
    d.reminder = {Int(r, i, 2), Text(r, i, 3), Text(r, i, 4), Text(r, i, 5)};
    // Claiming leaves this number alone; only a retry recorded by SettlePushes raises it.
    d.attempts = static_cast<int>(Int(r, i, 6));
    d.subscription = {Text(r, i, 7), Bytes(r, i, 8), Bytes(r, i, 9)};
    due.push_back(std::move(d));
  }
  return due;
}

// Records what became of claimed reminders, all in one transaction. A statement that matches no
// row still succeeds, so a done or retry outcome for a reminder that a new schedule has since
// replaced does not fail the batch.
void PostgresStore::SettlePushes(const std::vector<PushOutcome>& outcomes) {
  if (outcomes.empty()) return;
  std::vector<int64_t> subscriptions;
  for (const PushOutcome& o : outcomes) subscriptions.push_back(o.subscriptionId);
  // Several outcomes may share a subscription: ids 7, 3, 7 become the array literal {3,7}, so each
  // is named once.
  std::sort(subscriptions.begin(), subscriptions.end());
  subscriptions.erase(std::unique(subscriptions.begin(), subscriptions.end()), subscriptions.end());
  std::string array = "{";
  for (int64_t id : subscriptions) array += (array.size() > 1 ? "," : "") + std::to_string(id);
  array += "}";
  Lease db(*this);
  InTransaction(db.get(), [&] {
    // The subscriptions first, in one order, as a new schedule for one takes its rows (so these
    // never wait for each other in a circle); and so each check below sees a schedule written
    // meanwhile, as a statement's snapshot is taken when it starts, once the locks are held.
    Run(db.get(), "push_lock_subscriptions", {{array}});
    for (const PushOutcome& o : outcomes) {
      const std::string id = std::to_string(o.id);
      const std::string sub = std::to_string(o.subscriptionId);
      switch (o.kind) {
        case PushOutcome::Kind::kDone:
          // The order counts: this statement finds the older ones through the row of the finished
          // reminder, which the next one deletes, and the subscription can go only once no
          // reminder is left.
          Run(db.get(), "push_delete_older_of_kind", {{id}});
          Run(db.get(), "push_delete_reminder", {{id}});
          Run(db.get(), "push_delete_if_done", {{sub}});
          break;
        case PushOutcome::Kind::kRetry:
          // Only send_at moves. due_at keeps the original time, which decides which reminder of a
          // kind is the later one.
          Run(db.get(), "push_retry", {{id}, {std::to_string(o.retryAt)}});
          break;
        case PushOutcome::Kind::kGone:  // its reminders cascade
          Run(db.get(), "push_drop_subscription", {{sub}});
          break;
      }
    }
  });
}

PushQueueStats PostgresStore::PushStats(int64_t now) {
  Lease db(*this);
  Result r = Run(db.get(), "push_stats", {{std::to_string(now)}});
  PushQueueStats s{Int(r, 0, 0), Int(r, 0, 1), Int(r, 0, 2), Int(r, 0, 3), std::nullopt};
  // min() over no rows is NULL, which Int could not read; nextAt then stays empty, meaning no
  // reminder is queued.
  if (!PQgetisnull(r.get(), 0, 4)) s.nextAt = Int(r, 0, 4);
  return s;
}

// Fails on each call and ignores the target, so the caller learns that no backup was written.
void PostgresStore::Backup(const std::string&) {
  throw std::runtime_error("back up a PostgreSQL store with pg_dump");
}

}  // namespace pelluvia::server::postgres
