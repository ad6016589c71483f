// The embedded back end: one SQLite file in WAL mode. Reads use a pool of connections; every
// write goes through the one GroupWriter; a LogCheckpointer copies the log into the database.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "storage/Store.h"
#include "storage/sqlite/GroupWriter.h"
#include "storage/sqlite/LogCheckpointer.h"

namespace pelluvia::server::sqlite {

class SqliteStore : public Store {
 public:
  SqliteStore(std::string path, int readers);
  ~SqliteStore() override;

  int64_t Revision() override;
  std::vector<Notice> ListNotices() override;
  int64_t PublishNotice(const Notice& notice) override;
  bool WithdrawNotice(int64_t seq) override;
  std::vector<AdTypeEntry> ListAdTypes() override;
  void SetAdType(const AdTypeEntry& entry) override;
  std::vector<HouseAd> ListHouseAds() override;
  int64_t PublishHouseAd(const HouseAd& ad) override;
  bool WithdrawHouseAd(int64_t seq) override;
  void AddPageViews(const std::vector<PageViewCount>& counts) override;
  std::vector<PageViewCount> PageViews(const std::string& fromDay, const std::string& toDay) override;
  IssueOutcome IssueCode(const NewCode& code) override;
  std::optional<RedeemedCode> RedeemCode(const RedeemAttempt& attempt) override;
  int64_t PurgeCodes(int64_t now, int64_t graceSeconds) override;
  CodeStats Stats(int64_t now) override;
  void ReplacePushSchedule(const PushSubscription& subscription, const std::vector<PushReminder>& reminders,
                           int64_t now) override;
  std::vector<DuePush> ClaimDuePushes(int64_t now, int64_t leaseUntil, int limit) override;
  void SettlePushes(const std::vector<PushOutcome>& outcomes) override;
  PushQueueStats PushStats(int64_t now) override;
  void Backup(const std::string& target) override;

 private:
  class Lease;
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> connection);

  std::string path_;
  size_t maxIdle_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  // Checkpoints run there, not inside a commit, so the writer rarely waits for them. Declared
  // before the writer, which uses it, so it outlives the writer.
  std::unique_ptr<LogCheckpointer> checkpointer_;
  std::unique_ptr<GroupWriter> writer_;
};

}  // namespace pelluvia::server::sqlite
