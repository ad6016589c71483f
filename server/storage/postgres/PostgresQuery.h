// Running statements on a libpq connection: results that free themselves, parameters in text or
// binary form, and errors that carry their SQLSTATE.
#pragma once
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelluvia::server::postgres {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A parameter: text, or raw bytes sent in binary form (for bytea).
struct Arg {
  std::string value;
  bool binary = false;
  bool null = false;
};

inline Arg BytesOrNull(const std::string& bytes) { return {bytes, true, bytes.empty()}; }

struct QueryError : std::runtime_error {
  QueryError(const std::string& message, std::string state) : std::runtime_error(message), sqlState(std::move(state)) {}
  std::string sqlState;
};

// The arrays libpq takes for a statement's parameters, pointing into `args`.
struct ArgArrays {
  explicit ArgArrays(const std::vector<Arg>& args);
  int count() const { return static_cast<int>(values.size()); }
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
};

// A plain statement of our own text; throws on failure.
Result Exec(PGconn* db, const char* sql);
// A prepared statement by name; throws QueryError on failure.
Result Run(PGconn* db, const char* name, const std::vector<Arg>& args);
// Throws QueryError unless `result` is a success.
void Check(PGconn* db, const char* name, const Result& result);

}  // namespace pelluvia::server::postgres
