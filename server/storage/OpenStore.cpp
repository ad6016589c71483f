/*
 * Picks the back end: a non-empty postgres string wins and sqlitePath is then ignored; otherwise
 * SQLite is used with that path.
 */
#include "storage/Store.h"
#include "storage/postgres/PostgresStore.h"
#include "storage/sqlite/SqliteStore.h"

namespace pelluvia::server {

std::unique_ptr<Store> OpenStore(const StoreOptions& options) {
  if (!options.postgres.empty()) {
    return std::make_unique<postgres::PostgresStore>(options.postgres, options.connections);
  }
  return std::make_unique<sqlite::SqliteStore>(options.sqlitePath, options.connections);
}

}  // namespace pelluvia::server
