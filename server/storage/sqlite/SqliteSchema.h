// Creates the SQLite schema or brings an older one up to date.
#pragma once
#include "storage/sqlite/SqliteConnection.h"

namespace pelluvia::server::sqlite {

void MigrateSchema(Connection& db);

}  // namespace pelluvia::server::sqlite
