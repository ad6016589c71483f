// The embedded back end: one SQLite file in WAL mode. Reads use a pool of connections; every
// write goes through the one GroupWriter.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "storage/Store.h"
#include "storage/sqlite/GroupWriter.h"

namespace pelluvia::server::sqlite {

class SqliteStore : public Store {
 public:
  SqliteStore(std::string path, int readers);

  int64_t Revision() override;
  std::vector<Notice> ListNotices() override;
  int64_t PublishNotice(const Notice& notice) override;
  bool WithdrawNotice(int64_t seq) override;
  std::vector<AdTypeEntry> ListAdTypes() override;
  void SetAdType(const AdTypeEntry& entry) override;
  IssueOutcome IssueCode(const NewCode& code) override;
  std::optional<RedeemedCode> RedeemCode(const std::string& codeHash, int64_t now) override;
  int64_t PurgeCodes(int64_t now) override;
  CodeStats Stats(int64_t now) override;

 private:
  class Lease;
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> connection);

  std::string path_;
  size_t maxIdle_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::unique_ptr<GroupWriter> writer_;
};

}  // namespace pelluvia::server::sqlite
