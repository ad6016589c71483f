// The writes of one server process to PostgreSQL, grouped: every write waiting when a writer
// connection is free goes in one pipelined transaction with one commit, and each is answered only
// after that commit, so many writes share one WAL flush and one round trip. A write the database
// refuses fails alone: the group is rolled back and run again without it. The group runs on the
// thread of a caller that finds a connection free (it leads; the others wait for its answer), so
// a write costs no hand-over to a thread of the writer's own and back.
#pragma once
#include <libpq-fe.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "storage/postgres/PostgresQuery.h"

namespace pelluvia::server::postgres {

// One prepared statement with its parameters.
struct Call {
  const char* statement;
  std::vector<Arg> args;
};

class PostgresWriter {
 public:
  // `connect` opens a connection with the statements prepared; it is called again after a failure.
  // Up to `writers` groups run at once, each on a connection of its own.
  PostgresWriter(std::function<PGconn*()> connect, int writers);
  ~PostgresWriter();

  // Runs the calls, in order, inside the next group; returns their results once it committed.
  // Throws the first failing call's QueryError, or the group's error when it cannot commit.
  std::vector<Result> Write(std::vector<Call> calls);

 private:
  struct Job {
    std::vector<Call> calls;
    std::vector<Result> results;
    std::exception_ptr error;
    // The caller's own wake-up, apart from the writer's lock, so that answers and hand-overs wake
    // no one onto that lock.
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;  // answered
    bool lead = false;  // a connection is free and writes wait
  };
  void Lead(std::unique_lock<std::mutex>& lock);
  static bool Done(Job& job);
  static void HandOver(Job& job);
  void RunGroup(PGconn*& db, std::vector<Job*>& group);

  std::function<PGconn*()> connect_;
  std::mutex mutex_;
  std::deque<Job*> waiting_;   // not taken into a group yet
  std::vector<PGconn*> free_;  // connections no group runs on; null until first used or after a failure
};

}  // namespace pelluvia::server::postgres
