/*
 * One thread sleeps on a condition variable for up to a second between checkpoints; Hurry() cuts
 * the wait short and the destructor ends the loop. One mutex guards both flags and is released
 * while a pass runs, so Hurry() never waits for the copying.
 */
#include "storage/sqlite/LogCheckpointer.h"

#include <chrono>

#include "storage/sqlite/SqliteConnection.h"

namespace pelluvia::server::sqlite {

LogCheckpointer::LogCheckpointer(std::string path) : path_(std::move(path)) {
  thread_ = std::thread([this] { Loop(); });
}

LogCheckpointer::~LogCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void LogCheckpointer::Hurry() {
  {
    std::lock_guard lock(mutex_);
    if (hurried_) return;
    hurried_ = true;
  }
  wake_.notify_all();
}

void LogCheckpointer::Loop() {
  Connection db(path_);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_ || hurried_; });
    if (stopping_) return;
    // Cleared before the pass, so a Hurry() during the copying sets it again and the next wait
    // returns at once.
    hurried_ = false;
    lock.unlock();
    // Passive: it copies what no reader still needs and never holds up the writer or a reader.
    sqlite3_wal_checkpoint_v2(db.raw(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
}

}  // namespace pelluvia::server::sqlite
