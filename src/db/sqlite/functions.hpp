#pragma once

// Oracle's built-in functions as SQLite functions, with Oracle's NULL rules
// ('' is NULL), on dates stored as Julian-day REAL values.

#include <functional>

#include "regional/date_time.hpp"

struct sqlite3;

namespace dero::db::sqlite {

// Per-connection state the functions read. The engine sets statement_time
// before it runs each statement, so SYSDATE is the same value throughout one
// statement; `clock` is where it takes that time from (tests inject one).
struct FunctionContext {
    std::function<DateTime()> clock = [] { return DateTime::now(); };
    DateTime statement_time = DateTime::now();
};

// Registers dero_sysdate, dero_concat, dero_like, every ora_<name> function
// the translator emits and the collation of its text ORDER BY keys.
// `context` must outlive the connection.
void register_oracle_functions(sqlite3* db, FunctionContext& context);

}  // namespace dero::db::sqlite
