// The shared back end: PostgreSQL through libpq, for several server processes on one database.
// Issues and redeems go to the process's group writer (one commit for all waiting at once); other
// calls borrow a connection from a bounded pool (callers wait when all are busy). Every statement
// is prepared on each connection.
#pragma once
#include <libpq-fe.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "storage/Store.h"
#include "storage/postgres/PostgresWriter.h"

namespace pelluvia::server::postgres {

class PostgresStore : public Store {
 public:
  PostgresStore(std::string conninfo, int connections);
  ~PostgresStore() override;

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
  PGconn* Connect();
  PGconn* ConnectPrepared();
  PGconn* Acquire();
  void Release(PGconn* connection, bool healthy);

  std::string conninfo_;
  size_t maxOpen_;
  size_t open_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<PGconn*> idle_;
  std::unique_ptr<PostgresWriter> writer_;
};

}  // namespace pelluvia::server::postgres
