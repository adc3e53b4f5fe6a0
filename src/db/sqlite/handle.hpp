#pragma once

// Owning handles of SQLite connections and statements, and the conversion of
// SQLite failures into DatabaseError.

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace dero::db::sqlite::engine {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Failures after which the connection cannot be trusted any more.
bool loses_connection(int rc);
bool is_busy(int rc);

// Throws DatabaseError with the connection's message for `rc`.
[[noreturn]] void throw_error(sqlite3* db, int rc, std::string_view context = {});

// Opens a database file in WAL mode with a busy timeout, creating it when
// missing if `create` is set. Throws DatabaseError (connection lost).
DatabaseHandle open_file(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout,
                         bool create = true);

// True when the file the connection has open is no longer the one at its
// path (deleted, renamed or replaced).
bool file_has_moved(sqlite3* db);

// Prepares one statement; throws DatabaseError.
StatementHandle prepare(sqlite3* db, std::string_view sql, bool persistent = false);

// Runs statements without results, waiting up to `bound` while the database
// is busy. Throws DatabaseError.
void exec(sqlite3* db, const char* sql,
          std::chrono::milliseconds bound = std::chrono::milliseconds(0));

}  // namespace dero::db::sqlite::engine
