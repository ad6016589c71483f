#include "storage/sqlite/GroupWriter.h"

#include <vector>

namespace pelluvia::server::sqlite {
namespace {
constexpr size_t kMaxGroup = 1024;
constexpr int kRestartLogAboveFrames = 4096;  // 16 MiB of 4 KiB pages
}

GroupWriter::GroupWriter(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {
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
    if (walFrames_ > kRestartLogAboveFrames) {
      // Most frames were copied already by the store's background checkpoints.
      sqlite3_wal_checkpoint_v2(db.raw(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
      walFrames_ = 0;
    }
  }
}

}  // namespace pelluvia::server::sqlite
