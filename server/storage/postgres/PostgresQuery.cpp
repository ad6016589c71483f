/*
 * Sends statements over a libpq connection and turns failed replies into exceptions. Run lays its
 * arguments out as libpq's parallel arrays, executes a statement already prepared on that same
 * connection and passes the reply to Check, whose QueryError lets callers branch on the SQLSTATE.
 * Exec sends raw SQL and throws a plain runtime_error without one.
 */
#include "storage/postgres/PostgresQuery.h"

namespace pelluvia::server::postgres {

ArgArrays::ArgArrays(const std::vector<Arg>& args) {
  for (const Arg& a : args) {
    // The pointers lead into the caller's strings, so `args` must outlive this object unchanged; a
    // null pointer is how libpq is told SQL NULL.
    values.push_back(a.null ? nullptr : a.value.data());
    lengths.push_back(static_cast<int>(a.value.size()));
    formats.push_back(a.binary ? 1 : 0);
  }
}

Result Exec(PGconn* db, const char* sql) {
  Result result(PQexec(db, sql), &PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error(std::string("postgres: ") + PQerrorMessage(db));
  }
  return result;
}

void Check(PGconn* db, const char* name, const Result& result) {
  const ExecStatusType status = PQresultStatus(result.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
  // A null result has no fields to ask: the state stays empty and the text comes from the
  // connection.
  const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
  const char* message = result ? PQresultErrorMessage(result.get()) : "";
  throw QueryError(std::string("postgres ") + name + ": " + (message && *message ? message : PQerrorMessage(db)),
                   state ? state : "");
}

Result Run(PGconn* db, const char* name, const std::vector<Arg>& args) {
  const ArgArrays a(args);
  Result result(PQexecPrepared(db, name, a.count(), a.values.data(), a.lengths.data(), a.formats.data(), 0), &PQclear);
  Check(db, name, result);
  return result;
}

}  // namespace pelluvia::server::postgres
