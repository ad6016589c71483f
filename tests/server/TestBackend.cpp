/*
 * Gives a test a store of its own and removes it afterwards. The constructor makes a temporary
 * folder and, for PostgreSQL, also a private cluster or a new database on the shared server. The
 * destructor tells from cluster_ and database_, whichever is not empty, what it has to undo.
 * Servers and admin commands take the same store options, so they work on the same data and key
 * files.
 */
#include "TestBackend.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace pelluvia::servertest {
namespace {

// Runs one statement on a connection of its own, outside any transaction block, as CREATE DATABASE
// and DROP DATABASE require.
void RunOnAdminDatabase(const std::string& conninfo, const std::string& sql) {
  PGconn* db = PQconnectdb(conninfo.c_str());
  if (PQstatus(db) != CONNECTION_OK) {
    std::string message = PQerrorMessage(db);
    PQfinish(db);
    throw std::runtime_error("test PostgreSQL: " + message);
  }
  PGresult* result = PQexec(db, sql.c_str());  // names below are made here, not outside input
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  // Copied before PQfinish, which frees the connection that the message belongs to.
  std::string message = PQerrorMessage(db);
  PQclear(result);
  PQfinish(db);
  if (!ok) throw std::runtime_error("test PostgreSQL: " + message);
}

}  // namespace

std::string BackendName(Backend backend) { return backend == Backend::kSqlite ? "Sqlite" : "Postgres"; }

std::string TestPostgresConninfo() {
  const char* value = std::getenv("PELLUVIA_TEST_PG");
  if (!value || !*value) return {};
  std::string text = value;
  // A value that names an existing file is replaced by the file's text; anything else is taken as
  // the connection string itself.
  if (std::filesystem::is_regular_file(text)) text = ReadFile(text);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

TestStore::TestStore(Backend backend, bool privateCluster) : backend_(backend) {
  char path[] = "/tmp/pelluvia-server-test-XXXXXX";
  if (!mkdtemp(path)) throw std::runtime_error("mkdtemp failed");
  dir_ = path;
  if (backend_ == Backend::kPostgres && privateCluster) {
    // The cluster's folder sits beside dir_, not in it, so removing dir_ does not touch it.
    cluster_ = dir_ + "-pg";
    const std::string start = std::string(PELLUVIA_SOURCE_DIR) + "/scripts/start-test-postgres.sh start " + cluster_ +
                              " > /dev/null";
    if (std::system(start.c_str()) != 0) throw std::runtime_error("cannot start a private PostgreSQL");
    conninfo_ = ReadFile(cluster_ + "/conninfo");
    while (!conninfo_.empty() && (conninfo_.back() == '\n' || conninfo_.back() == ' ')) conninfo_.pop_back();
  } else if (backend_ == Backend::kPostgres) {
    const std::string admin = TestPostgresConninfo();
    std::mt19937_64 random{std::random_device{}()};
    // Test processes may share one server, so the name joins the process id and a random number,
    // as in pelluvia_test_4711_52.
    database_ = "pelluvia_test_" + std::to_string(getpid()) + "_" + std::to_string(random() % 1000000000);
    RunOnAdminDatabase(admin, "CREATE DATABASE " + database_);
    // In a keyword=value string a later dbname replaces an earlier one, so the result points at
    // the new database.
    conninfo_ = admin + " dbname=" + database_;
  }
}

TestStore::~TestStore() {
  if (!cluster_.empty()) {
    const std::string stop = std::string(PELLUVIA_SOURCE_DIR) + "/scripts/start-test-postgres.sh stop " + cluster_;
    (void)std::system(stop.c_str());
  }
  if (!database_.empty()) {
    try {
      // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
      // Errors are swallowed because a destructor must not throw.
      RunOnAdminDatabase(TestPostgresConninfo(), "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } catch (...) {
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> TestStore::StoreArgs() const {
  std::vector<std::string> args;
  if (backend_ == Backend::kPostgres) {
    args = {"--postgres", conninfo_};
  } else {
    args = {"--db", sqlitePath()};
  }
  args.push_back("--code-key-file");
  args.push_back(dir_ + "/code.key");
  args.push_back("--vapid-key-file");
  args.push_back(dir_ + "/vapid.pem");
  return args;
}

std::unique_ptr<ServerProcess> TestStore::Start(const std::vector<std::string>& extra) {
  std::vector<std::string> args = StoreArgs();
  args.push_back("--refresh-ms");
  args.push_back("50");
  args.insert(args.end(), extra.begin(), extra.end());
  // The counter gives each start its own log: server0.log, then server1.log after a restart on the
  // same store.
  return std::make_unique<ServerProcess>(args, dir_ + "/server" + std::to_string(servers_++) + ".log");
}

CommandResult TestStore::Admin(std::vector<std::string> args) const {
  std::vector<std::string> full = StoreArgs();
  full.insert(full.end(), args.begin(), args.end());
  return RunServerCommand(full);
}

}  // namespace pelluvia::servertest
