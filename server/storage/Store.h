// What the server keeps: notices, ad-type records, house ads, transfer codes, page-view counts and
// the reminder schedules of browser games for Web Push. One interface, two back ends
// (SQLite embedded, PostgreSQL shared by several server processes).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelluvia::server {

struct Notice {
  int64_t seq = 0;  // publishing order
  std::string id;
  std::string text;
  std::string linkUrl;
  std::string imageUrl;  // empty: no picture
  // Empty targets match every app, system and version.
  std::string appid;
  std::string osname;
  std::string version;
  int64_t publishedAt = 0;
};

// One of the maker's own announcements or games, shown by the game's ad layer.
struct HouseAd {
  int64_t seq = 0;  // publishing order
  std::string id;
  std::string title;
  std::string text;
  std::string linkUrl;
  std::string imageUrl;  // empty: no picture
  // Empty targets match every app, system and version, as for notices.
  std::string appid;
  std::string osname;
  std::string version;
  int64_t publishedAt = 0;
};

// Page views of one page on one day (UTC, "YYYY-MM-DD").
struct PageViewCount {
  std::string day;
  std::string page;
  int64_t views = 0;
};

struct AdTypeEntry {
  std::string appid;
  std::string recordJson;  // a JSON object with the record's keys
};

struct NewCode {
  std::string codeHash;  // keyed hash of the normalised code, raw bytes
  std::string userId;
  std::string name;
  std::string dateText;
  int64_t now = 0;
  int64_t expiresAt = 0;
  std::string issuerHash;  // keyed hash of the issuing game's own key; empty: revokes nothing
};

struct RedeemAttempt {
  std::string codeHash;
  std::string keyHash;  // keyed hash of the request key; empty when the game sent none
  int64_t now = 0;
  int64_t graceSeconds = 0;
};

struct RedeemedCode {
  std::string name;
  std::string dateText;
};

enum class IssueOutcome { kIssued, kHashTaken, kFailed };

struct CodeStats {
  int64_t active = 0;
  int64_t used = 0;
  int64_t revoked = 0;
  int64_t expired = 0;
};

// A browser's push subscription: where its pushes go and the keys they are encrypted to.
struct PushSubscription {
  std::string endpoint;  // the push service's address for this browser (a secret of its own)
  std::string p256dh;    // the browser's P-256 public key, 65 raw bytes
  std::string auth;      // its authentication secret, 16 raw bytes
};

struct PushReminder {
  int64_t at = 0;  // Unix seconds
  std::string title, text, kind;
};

// A reminder claimed for sending, with the subscription it goes to.
struct DuePush {
  int64_t id = 0;
  int64_t subscriptionId = 0;
  PushSubscription subscription;
  PushReminder reminder;
  int attempts = 0;  // sends tried before this one
};

// What became of a claimed reminder.
struct PushOutcome {
  enum class Kind {
    // Sent, or given up: the reminder goes with the older ones of its kind still waiting, and its
    // subscription with its last reminder.
    kDone,
    kRetry,  // to be tried again at `retryAt`
    kGone,   // the push service no longer knows the subscription: it goes with all its reminders
  };
  Kind kind = Kind::kDone;
  int64_t id = 0;
  int64_t subscriptionId = 0;
  int64_t retryAt = 0;
};

struct PushQueueStats {
  int64_t subscriptions = 0;  // with reminders still to send
  int64_t reminders = 0;
  int64_t retrying = 0;  // tried at least once and not yet delivered
  int64_t dueNow = 0;    // waiting to go out at this moment
  std::optional<int64_t> nextAt;  // when the next one is due to go out (Unix seconds)
};

class Store {
 public:
  virtual ~Store() = default;

  // Bumped by every change to notices, house ads or ad-type records, so servers can rebuild their cached bodies.
  virtual int64_t Revision() = 0;
  virtual std::vector<Notice> ListNotices() = 0;
  virtual int64_t PublishNotice(const Notice& notice) = 0;
  virtual bool WithdrawNotice(int64_t seq) = 0;
  virtual std::vector<AdTypeEntry> ListAdTypes() = 0;
  virtual void SetAdType(const AdTypeEntry& entry) = 0;
  virtual std::vector<HouseAd> ListHouseAds() = 0;
  virtual int64_t PublishHouseAd(const HouseAd& ad) = 0;
  virtual bool WithdrawHouseAd(int64_t seq) = 0;

  // Adds the counts to the stored ones, all in one transaction.
  virtual void AddPageViews(const std::vector<PageViewCount>& counts) = 0;
  // Stored counts of the days from `fromDay` to `toDay` (inclusive), by day, then page.
  virtual std::vector<PageViewCount> PageViews(const std::string& fromDay, const std::string& toDay) = 0;

  // Revokes the issuer's earlier unused codes (when it names one) and stores the new one, in one
  // transaction, durable on return.
  virtual IssueOutcome IssueCode(const NewCode& code) = 0;
  // Marks the code used with the attempt's key if it is unused, unrevoked and unexpired: one
  // conditional update, so of any number of concurrent redeems exactly one spends it. A code spent
  // with the same (non-empty) key within the grace period gives its record again; anyone else gets
  // nothing.
  virtual std::optional<RedeemedCode> RedeemCode(const RedeemAttempt& attempt) = 0;
  // Expired, revoked, and used longer ago than `graceSeconds`; returns rows removed.
  virtual int64_t PurgeCodes(int64_t now, int64_t graceSeconds) = 0;
  virtual CodeStats Stats(int64_t now) = 0;
  // The subscription's schedule becomes `reminders` (matched by endpoint, keys updated), in one
  // transaction; an empty list removes the subscription.
  virtual void ReplacePushSchedule(const PushSubscription& subscription, const std::vector<PushReminder>& reminders,
                                   int64_t now) = 0;
  // Reminders whose time has come, oldest first, `limit` looked at, leased until `leaseUntil`: no
  // other server takes them meanwhile, and they come back by themselves if this one stops before
  // it is done. A due reminder with a later one of its kind due too for its subscription (the
  // server was down) is deleted instead: the latest says what the others would.
  virtual std::vector<DuePush> ClaimDuePushes(int64_t now, int64_t leaseUntil, int limit) = 0;
  // What became of claimed reminders, all in one transaction.
  virtual void SettlePushes(const std::vector<PushOutcome>& outcomes) = 0;
  virtual PushQueueStats PushStats(int64_t now) = 0;

  // A consistent copy of the whole store at `target` (a new file, mode 0600). SQLite only.
  virtual void Backup(const std::string& target) = 0;
};

struct StoreOptions {
  std::string sqlitePath;   // used when postgres is empty
  std::string postgres;     // libpq connection string
  int connections = 16;     // store connections kept open at most
};

// Opens the back end the options name and creates or migrates its schema. Throws on failure.
std::unique_ptr<Store> OpenStore(const StoreOptions& options);

}  // namespace pelluvia::server
