#include "storage/postgres/PostgresWriter.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace pelluvia::server::postgres {
namespace {

// Bounded so a group's replies fit in the socket buffers: the blocking sends of a pipeline never
// wait for replies nobody reads yet. The server's workers are fewer than this anyway.
constexpr size_t kMaxGroup = 128;
// Another process's transaction in the way (a deadlock, a serialization failure) is no fault of
// the write that met it: the whole group runs again, this many times at most.
constexpr int kConflictRetries = 3;
constexpr size_t kNone = static_cast<size_t>(-1);

bool IsConflict(const std::string& sqlState) { return sqlState.size() == 5 && sqlState.compare(0, 2, "40") == 0; }

std::runtime_error Broken(PGconn* db, const std::string& what) {
  return std::runtime_error("postgres " + what + ": " + PQerrorMessage(db));
}

void SendText(PGconn* db, const char* sql) {
  if (!PQsendQueryParams(db, sql, 0, nullptr, nullptr, nullptr, nullptr, 0)) throw Broken(db, sql);
}

// The next reply of the pipeline. A statement's reply ends with a null result, the sync's does not.
Result Next(PGconn* db, bool sync = false) {
  Result result(PQgetResult(db), &PQclear);
  if (!result) throw Broken(db, "reply");
  // One statement, one result; the sync, its own mark: anything else is a stream gone wrong.
  if (sync) {
    if (PQresultStatus(result.get()) != PGRES_PIPELINE_SYNC) throw Broken(db, "sync");
  } else if (PGresult* rest = PQgetResult(db)) {
    PQclear(rest);
    throw Broken(db, "reply");
  }
  return result;
}

bool Succeeded(const Result& r) {
  const ExecStatusType status = PQresultStatus(r.get());
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

PostgresWriter::PostgresWriter(std::function<PGconn*()> connect, int writers)
    : connect_(std::move(connect)), free_(static_cast<size_t>(std::max(writers, 1)), nullptr) {}

PostgresWriter::~PostgresWriter() {
  for (PGconn* db : free_) {
    if (db) PQfinish(db);
  }
}

std::vector<Result> PostgresWriter::Write(std::vector<Call> calls) {
  Job job;
  job.calls = std::move(calls);
  std::unique_lock lock(mutex_);
  waiting_.push_back(&job);
  while (!Done(job)) {
    if (!free_.empty() && !waiting_.empty()) {
      Lead(lock);
      continue;
    }
    lock.unlock();
    {
      std::unique_lock mine(job.mutex);
      job.wake.wait(mine, [&job] { return job.done || job.lead; });
      job.lead = false;
    }
    lock.lock();
  }
  // Leaving with writes waiting and a connection free: one of their callers leads.
  if (!free_.empty() && !waiting_.empty()) HandOver(*waiting_.front());
  lock.unlock();
  if (job.error) std::rethrow_exception(job.error);
  return std::move(job.results);
}

bool PostgresWriter::Done(Job& job) {
  std::lock_guard mine(job.mutex);
  return job.done;
}

// With the writer's lock held, so the job is still waiting and its caller still there.
void PostgresWriter::HandOver(Job& job) {
  std::lock_guard mine(job.mutex);
  job.lead = true;
  job.wake.notify_one();
}

// With the lock held: takes a free connection and the waiting writes, runs them as one group
// without the lock, and answers them. Returns with the lock held.
void PostgresWriter::Lead(std::unique_lock<std::mutex>& lock) {
  PGconn* db = free_.back();
  free_.pop_back();
  std::vector<Job*> group;
  while (!waiting_.empty() && group.size() < kMaxGroup) {
    group.push_back(waiting_.front());
    waiting_.pop_front();
  }
  // More than a group waits and another connection is free: one of them leads the rest.
  if (!waiting_.empty() && !free_.empty()) HandOver(*waiting_.front());
  lock.unlock();
  RunGroup(db, group);
  lock.lock();
  free_.push_back(db);
  if (!waiting_.empty()) HandOver(*waiting_.front());
  lock.unlock();
  // Each is woken under its own lock: a job lives on its caller's stack, gone once it sees itself done.
  for (Job* job : group) {
    std::lock_guard mine(job->mutex);
    job->done = true;
    job->wake.notify_one();
  }
  lock.lock();
}

namespace {

struct Attempt {
  std::vector<std::vector<Result>> results;  // each pending job's, in its calls' order
  bool committed = false;
  size_t failed = kNone;     // the job whose call the database refused
  std::exception_ptr error;  // that refusal, or the group's own failure
  std::string sqlState;
};

// BEGIN, every job's calls, COMMIT, one sync: one round trip and one commit for the group.
template <class Jobs>
Attempt RunOnce(PGconn* db, const Jobs& pending) {
  SendText(db, "BEGIN");
  for (const auto* job : pending) {
    for (const Call& call : job->calls) {
      const ArgArrays a(call.args);
      if (!PQsendQueryPrepared(db, call.statement, a.count(), a.values.data(), a.lengths.data(), a.formats.data(), 0))
        throw Broken(db, call.statement);
    }
  }
  SendText(db, "COMMIT");
  if (!PQpipelineSync(db)) throw Broken(db, "sync");

  Attempt attempt;
  attempt.results.resize(pending.size());
  Result begin = Next(db);
  if (!Succeeded(begin)) {
    Check(db, "BEGIN", begin);
  }
  for (size_t i = 0; i < pending.size(); ++i) {
    for (const Call& call : pending[i]->calls) {
      Result r = Next(db);
      if (Succeeded(r)) {
        attempt.results[i].push_back(std::move(r));
      } else if (PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED && attempt.failed == kNone) {
        try {
          Check(db, call.statement, r);
        } catch (const QueryError& refused) {
          attempt.failed = i;
          attempt.sqlState = refused.sqlState;
          attempt.error = std::current_exception();
        }
      }
    }
  }
  Result commit = Next(db);
  if (attempt.failed == kNone) {
    if (Succeeded(commit)) {
      attempt.committed = true;
    } else {
      attempt.error = std::make_exception_ptr(Broken(db, "COMMIT"));
    }
  }
  Next(db, true);
  if (!attempt.committed) {
    // A refused statement leaves the transaction open and failed.
    SendText(db, "ROLLBACK");
    if (!PQpipelineSync(db)) throw Broken(db, "sync");
    Next(db);
    Next(db, true);
  }
  if (PQstatus(db) != CONNECTION_OK) throw Broken(db, "connection");
  return attempt;
}

}  // namespace

void PostgresWriter::RunGroup(PGconn*& db, std::vector<Job*>& group) {
  std::vector<Job*> pending = group;
  int conflicts = 0;
  while (!pending.empty()) {
    Attempt attempt;
    try {
      if (!db) {
        db = connect_();
        if (!PQenterPipelineMode(db)) {
          PQfinish(db);
          db = nullptr;
          throw std::runtime_error("postgres: no pipeline mode");
        }
      }
      attempt = RunOnce(db, pending);
    } catch (...) {
      // The connection is lost or in an unknown state: these writes fail, the next group connects anew.
      if (db) PQfinish(db);
      db = nullptr;
      for (Job* job : pending) job->error = std::current_exception();
      return;
    }
    if (attempt.committed) {
      for (size_t i = 0; i < pending.size(); ++i) pending[i]->results = std::move(attempt.results[i]);
      return;
    }
    if (attempt.failed == kNone) {
      for (Job* job : pending) job->error = attempt.error;
      return;
    }
    if (IsConflict(attempt.sqlState) && ++conflicts <= kConflictRetries) continue;
    // The others run again without the refused one; what it wrote was rolled back with the group.
    pending[attempt.failed]->error = attempt.error;
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(attempt.failed));
  }
}

}  // namespace pelluvia::server::postgres
