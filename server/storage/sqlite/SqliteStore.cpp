/*
 * Stores notices, ad types, house ads, page views, transfer codes and push reminders in one SQLite
 * database. Reads borrow a connection from a pool, while changes are handed as jobs to the group
 * writer, whose single connection runs them one after another. The caller blocks until its job's
 * group has committed, which is why the jobs can capture arguments by reference. A job that throws
 * loses only its own changes. Changes to notices, ad types and house ads also raise a revision
 * number in the same job, so the number and the data become visible together.
 */
#include "storage/sqlite/SqliteStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "storage/sqlite/SqliteSchema.h"

namespace pelluvia::server::sqlite {
namespace {

// Thrown out of a writer job so that the job's savepoint is rolled back; the writer passes it on
// to the waiting caller.
struct HashTaken {};

int64_t ToInt(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

void BumpRevision(Connection& db) { db.Query("UPDATE revision SET value = value + 1 WHERE id = 1"); }

// A database made by an older server may be readable by others: take that away from the file and
// its log. New files are created private (the server's umask), and SQLite gives the log files the
// database's own mode.
void KeepPrivate(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string file = path + suffix;
    struct stat st {};
    // Keeps only the owner's bits, so 0644 becomes 0600. A file that does not exist fails stat and
    // is skipped.
    if (stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) chmod(file.c_str(), st.st_mode & 0700);
  }
}

}  // namespace

// A reader connection borrowed from the pool for one call.
class SqliteStore::Lease {
 public:
  explicit Lease(SqliteStore& store) : store_(store), connection_(store.Acquire()) {}
  // Runs on exceptions as well, so a failed query does not cost the pool its connection.
  ~Lease() { store_.Release(std::move(connection_)); }
  Connection* operator->() { return connection_.get(); }

 private:
  SqliteStore& store_;
  std::unique_ptr<Connection> connection_;
};

// `readers` bounds the idle connections kept, not the reads running at once; zero or less counts
// as one.
SqliteStore::SqliteStore(std::string path, int readers)
    : path_(std::move(path)), maxIdle_(static_cast<size_t>(readers > 0 ? readers : 1)) {
  KeepPrivate(path_);
  auto writerConnection = std::make_unique<Connection>(path_);
  // The schema must be current before the writer takes jobs or a reader runs its first query.
  MigrateSchema(*writerConnection);
  writerConnection->Exec("PRAGMA wal_autocheckpoint=0");
  checkpointer_ = std::make_unique<LogCheckpointer>(path_);
  // The writer keeps a reference to the checkpointer, which therefore has to exist first and
  // outlive it.
  writer_ = std::make_unique<GroupWriter>(std::move(writerConnection), *checkpointer_);
}

SqliteStore::~SqliteStore() = default;

// Never waits for a connection: when none is idle it opens another. With 4 kept idle and 10 reads
// at once, 10 connections exist for a moment, and Release closes those that no longer fit.
std::unique_ptr<Connection> SqliteStore::Acquire() {
  {
    std::lock_guard lock(poolMutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  return std::make_unique<Connection>(path_);
}

void SqliteStore::Release(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(poolMutex_);
  if (idle_.size() < maxIdle_) idle_.push_back(std::move(connection));
}

int64_t SqliteStore::Revision() {
  Lease db(*this);
  auto rows = db->Query("SELECT value FROM revision WHERE id = 1");
  return rows.empty() ? 0 : ToInt(rows[0][0]);
}

std::vector<Notice> SqliteStore::ListNotices() {
  Lease db(*this);
  std::vector<Notice> notices;
  for (auto& row : db->Query("SELECT seq, notice_id, text, link_url, image_url, appid, osname, version, "
                             "published_at FROM notices WHERE withdrawn_at IS NULL ORDER BY seq")) {
    // The text columns are NOT NULL in the schema, so dereferencing them without a check is sound.
    notices.push_back({ToInt(row[0]), *row[1], *row[2], *row[3], *row[4], *row[5], *row[6], *row[7], ToInt(row[8])});
  }
  return notices;
}

int64_t SqliteStore::PublishNotice(const Notice& n) {
  return writer_->Run<int64_t>([&n](Connection& db) {
    db.Query(
        "INSERT INTO notices(notice_id, text, link_url, image_url, appid, osname, version, published_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {Param::Text(n.id), Param::Text(n.text), Param::Text(n.linkUrl), Param::Text(n.imageUrl),
         Param::Text(n.appid), Param::Text(n.osname), Param::Text(n.version), Param::Int(n.publishedAt)});
    // Jobs do not interleave on the writer's connection, so this is the id of the row inserted
    // just above.
    const int64_t seq = db.LastInsertId();
    BumpRevision(db);
    return seq;
  });
}

bool SqliteStore::WithdrawNotice(int64_t seq) {
  return writer_->Run<bool>([seq](Connection& db) {
    db.Query("UPDATE notices SET withdrawn_at = strftime('%s', 'now') WHERE seq = ?1 AND withdrawn_at IS NULL",
             {Param::Int(seq)});
    // Read before BumpRevision, whose own UPDATE would replace the count. Withdrawing an unknown
    // or already withdrawn notice changes no row, returns false and leaves the revision alone.
    const bool changed = db.Changes() > 0;
    if (changed) BumpRevision(db);
    return changed;
  });
}

std::vector<AdTypeEntry> SqliteStore::ListAdTypes() {
  Lease db(*this);
  std::vector<AdTypeEntry> entries;
  for (auto& row : db->Query("SELECT appid, record FROM ad_types ORDER BY appid")) {
    entries.push_back({*row[0], *row[1]});
  }
  return entries;
}

void SqliteStore::SetAdType(const AdTypeEntry& entry) {
  // Run keeps the job's result in an optional, which cannot hold void, so jobs without a result
  // return a bool that is ignored.
  writer_->Run<bool>([&entry](Connection& db) {
    db.Query("INSERT INTO ad_types(appid, record) VALUES (?1, ?2) "
             "ON CONFLICT(appid) DO UPDATE SET record = excluded.record",
             {Param::Text(entry.appid), Param::Text(entry.recordJson)});
    BumpRevision(db);
    return true;
  });
}

std::vector<HouseAd> SqliteStore::ListHouseAds() {
  Lease db(*this);
  std::vector<HouseAd> ads;
  for (auto& row : db->Query("SELECT seq, ad_id, title, text, link_url, image_url, appid, osname, version, "
                             "published_at FROM house_ads WHERE withdrawn_at IS NULL ORDER BY seq")) {
    ads.push_back({ToInt(row[0]), *row[1], *row[2], *row[3], *row[4], *row[5], *row[6], *row[7], *row[8],
                   ToInt(row[9])});
  }
  return ads;
}

int64_t SqliteStore::PublishHouseAd(const HouseAd& a) {
  return writer_->Run<int64_t>([&a](Connection& db) {
    db.Query(
        "INSERT INTO house_ads(ad_id, title, text, link_url, image_url, appid, osname, version, published_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        {Param::Text(a.id), Param::Text(a.title), Param::Text(a.text), Param::Text(a.linkUrl), Param::Text(a.imageUrl),
         Param::Text(a.appid), Param::Text(a.osname), Param::Text(a.version), Param::Int(a.publishedAt)});
    const int64_t seq = db.LastInsertId();
    BumpRevision(db);
    return seq;
  });
}

bool SqliteStore::WithdrawHouseAd(int64_t seq) {
  return writer_->Run<bool>([seq](Connection& db) {
    db.Query("UPDATE house_ads SET withdrawn_at = strftime('%s', 'now') WHERE seq = ?1 AND withdrawn_at IS NULL",
             {Param::Int(seq)});
    // As with notices, the count must be taken before the revision is raised.
    const bool changed = db.Changes() > 0;
    if (changed) BumpRevision(db);
    return changed;
  });
}

void SqliteStore::AddPageViews(const std::vector<PageViewCount>& counts) {
  if (counts.empty()) return;
  writer_->Run<bool>([&counts](Connection& db) {
    for (const PageViewCount& c : counts) {
      // Adds to what is stored: 5 views and a count of 3 make 8, and a day and page listed twice
      // are summed too. The batch is one job, so a failure adds none of it.
      db.Query("INSERT INTO page_views(day, page, views) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(day, page) DO UPDATE SET views = views + excluded.views",
               {Param::Text(c.day), Param::Text(c.page), Param::Int(c.views)});
    }
    return true;
  });
}

// Both ends are included. Days are compared as text, which follows the calendar only for a
// fixed-width form with the year first.
std::vector<PageViewCount> SqliteStore::PageViews(const std::string& fromDay, const std::string& toDay) {
  Lease db(*this);
  std::vector<PageViewCount> counts;
  for (auto& row : db->Query("SELECT day, page, views FROM page_views WHERE day >= ?1 AND day <= ?2 ORDER BY day, page",
                             {Param::Text(fromDay), Param::Text(toDay)})) {
    counts.push_back({*row[0], *row[1], ToInt(row[2])});
  }
  return counts;
}

// Revokes the issuer's open codes and inserts the new one in a single job. If the new hash is
// already present, the job is undone, so the codes just revoked are valid again and the caller can
// try with another hash.
IssueOutcome SqliteStore::IssueCode(const NewCode& code) {
  try {
    writer_->Run<bool>([&code](Connection& db) {
      // Without an issuer nothing is revoked, and the column is stored as NULL.
      if (!code.issuerHash.empty()) {
        db.Query("UPDATE transfer_codes SET revoked_at = ?1 WHERE issuer = ?2 AND used_at IS NULL AND revoked_at IS NULL",
                 {Param::Int(code.now), Param::Blob(code.issuerHash)});
      }
      try {
        db.Query("INSERT INTO transfer_codes(code_hash, user_id, name, date_text, created_at, expires_at, issuer) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                 {Param::Blob(code.codeHash), Param::Text(code.userId), Param::Text(code.name),
                  Param::Text(code.dateText), Param::Int(code.now), Param::Int(code.expiresAt),
                  code.issuerHash.empty() ? Param::Null() : Param::Blob(code.issuerHash)});
      } catch (const std::runtime_error&) {
        // Looks at the result code left by the failed INSERT, so no other statement may run on
        // this connection in between.
        if (db.LastWasConstraint()) throw HashTaken{};
        throw;
      }
      return true;
    });
    return IssueOutcome::kIssued;
  } catch (const HashTaken&) {
    return IssueOutcome::kHashTaken;
  }
}

namespace {

// Finds a code already redeemed with the same key within the grace period, so that a client that
// lost the answer can ask again. With now 1000 and a grace of 60, a code used at 941 matches and
// one used at 940 does not. A missing key is bound as NULL, which equals nothing in SQL and so
// never matches.
constexpr const char* kReplay =
    "SELECT name, date_text FROM transfer_codes WHERE code_hash = ?1 AND redeem_key = ?2 AND used_at > ?3";

std::vector<Param> ReplayParams(const RedeemAttempt& a) {
  return {Param::Blob(a.codeHash), a.keyHash.empty() ? Param::Null() : Param::Blob(a.keyHash),
          Param::Int(a.now - a.graceSeconds)};
}

}  // namespace

std::optional<RedeemedCode> SqliteStore::RedeemCode(const RedeemAttempt& a) {
  {
    // Guesses and retries are answered from a reader, so they never queue behind real writes.
    Lease db(*this);
    // Column 0 tells whether the code can be redeemed now, column 1 whether this is a repeat by
    // the same key within the grace period. The coalesce turns the NULL that a missing key or an
    // unused code may give into 0.
    auto rows = db->Query(
        "SELECT used_at IS NULL AND revoked_at IS NULL AND expires_at > ?2, "
        "coalesce(redeem_key = ?3 AND used_at > ?4, 0), name, date_text FROM transfer_codes WHERE code_hash = ?1",
        {Param::Blob(a.codeHash), Param::Int(a.now), a.keyHash.empty() ? Param::Null() : Param::Blob(a.keyHash),
         Param::Int(a.now - a.graceSeconds)});
    if (rows.empty()) return std::nullopt;
    // Tested before column 0, because a repeated redeem finds its code used and would be turned
    // away there.
    if (*rows[0][1] == "1") return RedeemedCode{*rows[0][2], *rows[0][3]};
    if (*rows[0][0] != "1") return std::nullopt;
  }
  // The reader's answer may be out of date by now, so the UPDATE tests every condition again. Jobs
  // run one at a time, so of two callers redeeming one code only the first gets a row back from
  // RETURNING.
  return writer_->Run<std::optional<RedeemedCode>>([&a](Connection& db) -> std::optional<RedeemedCode> {
    auto rows = db.Query("UPDATE transfer_codes SET used_at = ?2, redeem_key = ?3 WHERE code_hash = ?1 AND used_at IS NULL "
                         "AND revoked_at IS NULL AND expires_at > ?2 RETURNING name, date_text",
                         {Param::Blob(a.codeHash), Param::Int(a.now),
                          a.keyHash.empty() ? Param::Null() : Param::Blob(a.keyHash)});
    // Spent in the meantime: by this same retry a moment ago, or by someone else.
    if (rows.empty()) rows = db.Query(kReplay, ReplayParams(a));
    if (rows.empty()) return std::nullopt;
    return RedeemedCode{*rows[0][0], *rows[0][1]};
  });
}

int64_t SqliteStore::PurgeCodes(int64_t now, int64_t graceSeconds) {
  return writer_->Run<int64_t>([now, graceSeconds](Connection& db) {
    // The bound on used_at is the exact counterpart of the replay query's: with now 1000 and a
    // grace of 60, use at 940 is purged by it and 941 is not. For an unused code used_at is NULL
    // and that test does not match, so only expiry or revocation removes it.
    db.Query("DELETE FROM transfer_codes WHERE expires_at <= ?1 OR used_at <= ?2 OR revoked_at IS NOT NULL",
             {Param::Int(now), Param::Int(now - graceSeconds)});
    return db.Changes();
  });
}

void SqliteStore::ReplacePushSchedule(const PushSubscription& sub, const std::vector<PushReminder>& reminders,
                                      int64_t now) {
  writer_->Run<bool>([&sub, &reminders, now](Connection& db) {
    // An empty schedule drops the subscription itself, and its reminders go with it by the
    // cascade.
    if (reminders.empty()) {
      db.Query("DELETE FROM push_subscriptions WHERE endpoint = ?1", {Param::Text(sub.endpoint)});
      return true;
    }
    // An endpoint already known keeps its id and gets the new keys. RETURNING gives the id in both
    // cases, whereas the last insert id would not be set by the update.
    auto rows = db.Query("INSERT INTO push_subscriptions(endpoint, p256dh, auth, updated_at) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT(endpoint) DO UPDATE SET p256dh = excluded.p256dh, auth = excluded.auth, "
                         "updated_at = excluded.updated_at RETURNING id",
                         {Param::Text(sub.endpoint), Param::Blob(sub.p256dh), Param::Blob(sub.auth), Param::Int(now)});
    const int64_t id = ToInt(rows[0][0]);
    // Old reminders are replaced, not merged. AUTOINCREMENT never reuses an id, so a late outcome
    // for one of them cannot hit a new reminder.
    db.Query("DELETE FROM push_reminders WHERE subscription = ?1", {Param::Int(id)});
    for (const PushReminder& r : reminders) {
      // ?2 is bound to both times: a reminder may first go out when it is due.
      db.Query("INSERT INTO push_reminders(subscription, due_at, send_at, title, text, kind) "
               "VALUES (?1, ?2, ?2, ?3, ?4, ?5)",
               {Param::Int(id), Param::Int(r.at), Param::Text(r.title), Param::Text(r.text), Param::Text(r.kind)});
    }
    return true;
  });
}

// Picks due reminders and leases them in the same job, so two claims cannot return the same one
// before its lease ends. Superseded reminders count towards `limit`, so the result can be shorter
// than `limit` although more are due.
std::vector<DuePush> SqliteStore::ClaimDuePushes(int64_t now, int64_t leaseUntil, int limit) {
  return writer_->Run<std::vector<DuePush>>([now, leaseUntil, limit](Connection& db) {
    std::vector<DuePush> due;
    // Of several due reminders of one kind, the latest says what the others would (equal times:
    // the one scheduled last): the others go unsent.
    for (auto& row : db.Query("SELECT r.id, r.subscription, r.due_at, r.title, r.text, r.kind, r.attempts, "
                              "s.endpoint, s.p256dh, s.auth, r.kind <> '' AND EXISTS (SELECT 1 FROM push_reminders AS later "
                              "WHERE later.subscription = r.subscription AND later.kind = r.kind AND later.due_at <= ?1 "
                              "AND (later.due_at > r.due_at OR (later.due_at = r.due_at AND later.id > r.id))) "
                              "FROM push_reminders AS r JOIN push_subscriptions AS s ON s.id = r.subscription "
                              "WHERE r.send_at <= ?1 ORDER BY r.send_at, r.id LIMIT ?2",
                              {Param::Int(now), Param::Int(limit)})) {
      const int64_t id = ToInt(row[0]);
      // Column 10 is 1 for a superseded reminder. With two of one kind due at 100 and 200, a claim
      // at 250 deletes the first and returns the second; a claim at 150 returns the first, as the
      // second is not due yet. An empty kind is never superseded.
      if (ToInt(row[10]) != 0) {
        db.Query("DELETE FROM push_reminders WHERE id = ?1", {Param::Int(id)});
        continue;
      }
      // Hides the reminder from other claims until the lease ends. If no outcome is settled by
      // then, it becomes claimable again, with its attempts unchanged.
      db.Query("UPDATE push_reminders SET send_at = ?2 WHERE id = ?1", {Param::Int(id), Param::Int(leaseUntil)});
      DuePush d;
      d.id = id;
      d.subscriptionId = ToInt(row[1]);
      d.reminder = {ToInt(row[2]), *row[3], *row[4], *row[5]};
      d.attempts = static_cast<int>(ToInt(row[6]));
      d.subscription = {*row[7], *row[8], *row[9]};
      due.push_back(std::move(d));
    }
    return due;
  });
}

void SqliteStore::SettlePushes(const std::vector<PushOutcome>& outcomes) {
  if (outcomes.empty()) return;
  writer_->Run<bool>([&outcomes](Connection& db) {
    for (const PushOutcome& o : outcomes) {
      switch (o.kind) {
        case PushOutcome::Kind::kDone:
          // Older ones of its kind still waiting (to be tried again) would only say less, and later.
          db.Query("DELETE FROM push_reminders WHERE id IN (SELECT older.id FROM push_reminders AS older "
                   "JOIN push_reminders AS done ON done.id = ?1 WHERE older.subscription = done.subscription "
                   "AND done.kind <> '' AND older.kind = done.kind "
                   "AND (older.due_at < done.due_at OR (older.due_at = done.due_at AND older.id < done.id)))",
                   {Param::Int(o.id)});
          // Has to follow the deletion of the older ones, which reads subscription, kind and due
          // time from this very row.
          db.Query("DELETE FROM push_reminders WHERE id = ?1", {Param::Int(o.id)});
          // The subscription goes with its last reminder; while others wait, it stays.
          db.Query("DELETE FROM push_subscriptions WHERE id = ?1 AND NOT EXISTS "
                   "(SELECT 1 FROM push_reminders WHERE subscription = ?1)",
                   {Param::Int(o.subscriptionId)});
          break;
        case PushOutcome::Kind::kRetry:
          // Replaces the lease's end with the time of the retry. A reminder deleted in the
          // meantime matches no row, so it is not brought back.
          db.Query("UPDATE push_reminders SET send_at = ?2, attempts = attempts + 1 WHERE id = ?1",
                   {Param::Int(o.id), Param::Int(o.retryAt)});
          break;
        case PushOutcome::Kind::kGone:  // its reminders cascade
          db.Query("DELETE FROM push_subscriptions WHERE id = ?1", {Param::Int(o.subscriptionId)});
          break;
      }
    }
    return true;
  });
}

PushQueueStats SqliteStore::PushStats(int64_t now) {
  Lease db(*this);
  // Aggregates without GROUP BY give one row even for an empty table, so rows[0] exists.
  // Comparisons yield 0 or 1, so their sums count the matching reminders.
  auto rows = db->Query("SELECT (SELECT count(*) FROM push_subscriptions), count(*), coalesce(sum(attempts > 0), 0), "
                        "coalesce(sum(send_at <= ?1), 0), min(send_at) FROM push_reminders",
                        {Param::Int(now)});
  PushQueueStats s{ToInt(rows[0][0]), ToInt(rows[0][1]), ToInt(rows[0][2]), ToInt(rows[0][3]), std::nullopt};
  // min() is NULL when no reminder waits, and nextAt then stays empty instead of becoming 0.
  if (rows[0][4]) s.nextAt = ToInt(rows[0][4]);
  return s;
}

void SqliteStore::Backup(const std::string& target) {
  if (std::filesystem::exists(target)) throw std::runtime_error(target + " exists already");
  {
    // A consistent copy while the server runs; readers and the writer go on meanwhile.
    Lease db(*this);
    // VACUUM cannot run inside a transaction, so this could not be a writer job; it only reads
    // this database.
    db->Query("VACUUM INTO ?1", {Param::Text(target)});
  }
  chmod(target.c_str(), 0600);
}

CodeStats SqliteStore::Stats(int64_t now) {
  Lease db(*this);
  // Each code falls under exactly one of the four sums: used comes before revoked, and revoked
  // before expired. A code both revoked and past its expiry, but never used, counts only in the
  // third.
  auto rows = db->Query(
      "SELECT "
      "coalesce(sum(used_at IS NULL AND revoked_at IS NULL AND expires_at > ?1), 0), "
      "coalesce(sum(used_at IS NOT NULL), 0), "
      "coalesce(sum(used_at IS NULL AND revoked_at IS NOT NULL), 0), "
      "coalesce(sum(used_at IS NULL AND revoked_at IS NULL AND expires_at <= ?1), 0) "
      "FROM transfer_codes",
      {Param::Int(now)});
  return {ToInt(rows[0][0]), ToInt(rows[0][1]), ToInt(rows[0][2]), ToInt(rows[0][3])};
}

}  // namespace pelluvia::server::sqlite
