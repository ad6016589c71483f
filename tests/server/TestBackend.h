// The store a server test runs against: a fresh SQLite file, or a fresh database on the test
// PostgreSQL named by PELLUVIA_TEST_PG (a connection string, or a file holding one).
#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ServerProcess.h"

namespace pelluvia::servertest {

enum class Backend { kSqlite, kPostgres };

std::string BackendName(Backend backend);
inline void PrintTo(Backend backend, std::ostream* os) { *os << BackendName(backend); }
// Empty when the variable is not set.
std::string TestPostgresConninfo();

class TestStore {
 public:
  // `privateCluster`: on PostgreSQL, a cluster of its own (which the test may crash) instead of a
  // database on the shared one.
  explicit TestStore(Backend backend, bool privateCluster = false);
  ~TestStore();

  Backend backend() const { return backend_; }
  const std::string& dir() const { return dir_; }
  // The options that point a server (or an admin command) at this store, and the shared code key.
  std::vector<std::string> StoreArgs() const;
  // Starts a server on this store; `extra` is added to its command line.
  std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& extra = {});
  // The PostgreSQL connection string, or the SQLite file, for opening the store in the test itself.
  const std::string& conninfo() const { return conninfo_; }
  std::string sqlitePath() const { return dir_ + "/server.sqlite"; }
  // The state folder of the private cluster (for scripts/start-test-postgres.sh), or empty.
  const std::string& privateCluster() const { return cluster_; }
  // Runs an admin subcommand on this store.
  CommandResult Admin(std::vector<std::string> args) const;

 private:
  Backend backend_;
  std::string dir_;
  std::string database_;
  std::string conninfo_;
  std::string cluster_;
  int servers_ = 0;
};

}  // namespace pelluvia::servertest
