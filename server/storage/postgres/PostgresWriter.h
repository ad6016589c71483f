// The writes of one server process to PostgreSQL, grouped: every write waiting when the writer's
// connection is free goes in one pipelined transaction with one commit, and each is answered only
// after that commit, so many writes share one WAL flush and one round trip. A write the database
// refuses fails alone: the group is rolled back and run again without it.
#pragma once
#include <libpq-fe.h>

#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "storage/GroupQueue.h"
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
  // Each of the `writers` threads has a connection of its own and takes the next group when free.
  PostgresWriter(std::function<PGconn*()> connect, int writers);
  ~PostgresWriter();

  // Runs the calls, in order, inside the next group; returns their results once it committed.
  // Throws the first failing call's QueryError, or the group's error when it cannot commit.
  std::vector<Result> Write(std::vector<Call> calls);

 private:
  struct Job {
    std::vector<Call> calls;
    std::promise<std::vector<Result>> done;
  };
  void Loop();
  void RunGroup(PGconn*& db, std::vector<Job>& group);

  std::function<PGconn*()> connect_;
  GroupQueue<Job> jobs_;
  std::vector<std::thread> threads_;
};

}  // namespace pelluvia::server::postgres
