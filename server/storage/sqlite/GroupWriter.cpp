#include "storage/sqlite/GroupWriter.h"

#include <chrono>
#include <thread>
#include <vector>

namespace pelluvia::server::sqlite {
namespace {
constexpr size_t kMaxGroup = 1024;
constexpr int kRestartLogAboveFrames = 4096;  // 16 MiB of 4 KiB pages
// From here on the checkpointer copies pass after pass, so little is left at the bound.
constexpr int kHurryAboveFrames = kRestartLogAboveFrames * 3 / 4;
// Readers kept the log from starting over this long: wait for them.
constexpr int kForceRestartAboveFrames = kRestartLogAboveFrames * 4;

// A busy handler that polls every 50 us or so, about 5 to 10 ms in all.
int PollBriefly(int tries) {
  if (tries >= 100) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(50));
  return 1;
}
}  // namespace

GroupWriter::GroupWriter(std::unique_ptr<Connection> connection, LogCheckpointer& checkpointer)
    : connection_(std::move(connection)), checkpointer_(checkpointer) {
  sqlite3_wal_hook(
      connection_->raw(),
      [](void* self, sqlite3*, const char*, int frames) {
        static_cast<GroupWriter*>(self)->walFrames_ = frames;
        return SQLITE_OK;
      },
      this);
  thread_ = std::thread([this] { Loop(); });
}

GroupWriter::~GroupWriter() {
  jobs_.Close();
  thread_.join();
}

void GroupWriter::Enqueue(std::function<void(Connection&)> work, std::function<void(std::exception_ptr)> done) {
  jobs_.Push({std::move(work), std::move(done)});
}

void GroupWriter::Loop() {
  Connection& db = *connection_;
  for (;;) {
    std::vector<Job> group = jobs_.TakeGroup(kMaxGroup);
    if (group.empty()) return;  // closing and drained
    std::vector<std::exception_ptr> errors(group.size());
    std::exception_ptr groupError;
    try {
      db.Exec("BEGIN IMMEDIATE");
      for (size_t i = 0; i < group.size(); ++i) {
        db.Query("SAVEPOINT job");
        try {
          group[i].work(db);
          db.Query("RELEASE job");
        } catch (...) {
          errors[i] = std::current_exception();
          db.Query("ROLLBACK TO job");
          db.Query("RELEASE job");
        }
      }
      db.Exec("COMMIT");
    } catch (...) {
      groupError = std::current_exception();
      if (!sqlite3_get_autocommit(db.raw())) {
        try {
          db.Exec("ROLLBACK");
        } catch (...) {
        }
      }
    }
    for (size_t i = 0; i < group.size(); ++i) group[i].done(groupError ? groupError : errors[i]);
    BoundLog();
  }
}

void GroupWriter::BoundLog() {
  if (walFrames_ <= kRestartLogAboveFrames) {
    if (walFrames_ > kHurryAboveFrames) checkpointer_.Hurry();
    return;
  }
  sqlite3* db = connection_->raw();
  // The checkpointer has copied all but the last few groups, and the readers still in the old log
  // leave it within microseconds: poll for them rather than in the busy handler's steps of
  // milliseconds. Given up (a reader or another process holds on), it is tried after the next group,
  // and past the hard bound waited for as long as any lock.
  const bool hard = walFrames_ > kForceRestartAboveFrames;
  if (!hard) sqlite3_busy_handler(db, [](void*, int tries) { return PollBriefly(tries); }, nullptr);
  if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) == SQLITE_OK) walFrames_ = 0;
  if (!hard) sqlite3_busy_timeout(db, Connection::kBusyTimeoutMs);
}

}  // namespace pelluvia::server::sqlite
