// The one writer of a SQLite database. Callers hand it jobs; it runs every job waiting at that
// moment in one transaction (each inside its own savepoint) and answers them only after the commit,
// so each acknowledged write is durable and many writes share one sync. When the log has grown
// near its bound, the checkpointer copies it pass after pass; past the bound the writer copies the
// rest between two groups and starts the log over, polling for the readers still in it.
#pragma once
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "storage/GroupQueue.h"
#include "storage/sqlite/LogCheckpointer.h"
#include "storage/sqlite/SqliteConnection.h"

namespace pelluvia::server::sqlite {

class GroupWriter {
 public:
  GroupWriter(std::unique_ptr<Connection> connection, LogCheckpointer& checkpointer);
  ~GroupWriter();

  // Runs `job` on the writer's connection inside the next group and waits for its commit.
  // Rethrows the job's exception, or throws when the group's commit fails.
  template <class T>
  T Run(std::function<T(Connection&)> job) {
    auto promise = std::make_shared<std::promise<T>>();
    auto result = std::make_shared<std::optional<T>>();
    Enqueue([job = std::move(job), result](Connection& c) { result->emplace(job(c)); },
            [promise, result](std::exception_ptr error) {
              if (error) {
                promise->set_exception(error);
              } else {
                promise->set_value(std::move(**result));
              }
            });
    return promise->get_future().get();
  }

 private:
  struct Job {
    std::function<void(Connection&)> work;
    std::function<void(std::exception_ptr)> done;
  };
  void Enqueue(std::function<void(Connection&)> work, std::function<void(std::exception_ptr)> done);
  void Loop();
  void BoundLog();

  std::unique_ptr<Connection> connection_;
  LogCheckpointer& checkpointer_;
  int walFrames_ = 0;  // frames in the log after the last commit
  GroupQueue<Job> jobs_;
  std::thread thread_;
};

}  // namespace pelluvia::server::sqlite
