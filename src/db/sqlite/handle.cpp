#include "db/sqlite/handle.hpp"

#include <cctype>
#include <thread>

#include "db/error.hpp"

namespace dero::db::sqlite::engine {

bool loses_connection(int rc) {
    // Masking the extended part means, for example, SQLITE_IOERR_READ counts as SQLITE_IOERR and
    // SQLITE_BUSY_SNAPSHOT as SQLITE_BUSY.
    switch (rc & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
            return true;
        default:
            return false;
    }
}

bool is_busy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

void throw_error(sqlite3* db, int rc, std::string_view context) {
    // Prefers the connection's own message, which can carry more detail; without a connection only
    // the generic text for rc is available.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (!context.empty())
        message = std::string(context) + ": " + message;
    throw DatabaseError(message, rc, loses_connection(rc));
}

DatabaseHandle open_file(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout,
                         bool create) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                                 SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    // Ownership is taken before the result is checked because sqlite3_open_v2 can return a handle
    // even on failure, and that handle still has to be closed.
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK) {
        std::error_code ec;
        // Separates a missing file from other open failures when creation is off; the error_code
        // overload keeps exists from throwing while the error is being built.
        if (!create && (rc & 0xff) == SQLITE_CANTOPEN && !std::filesystem::exists(file, ec))
            throw DatabaseError("the database file " + file.string() + " does not exist", rc, true);
        std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        throw DatabaseError("cannot open database " + file.string() + ": " + message, rc, true);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // A double-quoted name that matches no column is an error, never a text.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busy_timeout.count()));
    exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;",
         busy_timeout);
    return db;
}

bool file_has_moved(sqlite3* db) {
    int moved = 0;
    // A failed file-control call is reported as not moved.
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

StatementHandle prepare(sqlite3* db, std::string_view sql, bool persistent) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                persistent ? SQLITE_PREPARE_PERSISTENT : 0, &raw, &tail);
    StatementHandle stmt(raw);
    if (rc != SQLITE_OK)
        throw_error(db, rc);
    // SQLITE_OK with a null statement means the text held no statement at all, for example only
    // whitespace or comments.
    if (!stmt)
        throw DatabaseError("empty statement");
    // Only whitespace and semicolons may follow the first statement; "SELECT 1;;" passes, while
    // "SELECT 1; SELECT 2" throws at the second SELECT.
    for (; tail && tail < sql.data() + sql.size(); ++tail)
        if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
            throw DatabaseError("more than one statement in one call");
    return stmt;
}

void exec(sqlite3* db, const char* sql, std::chrono::milliseconds bound) {
    // With the default zero bound the deadline has already passed, so a busy result is thrown
    // after the first attempt; otherwise the call retries every 5 ms until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        // The message is copied before sqlite3_free releases the buffer, because the throw below
        // still needs it.
        std::string message = error ? error : "";
        sqlite3_free(error);
        if (rc == SQLITE_OK)
            return;
        if (is_busy(rc) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        throw DatabaseError(message.empty() ? sqlite3_errstr(rc) : message, rc,
                            loses_connection(rc));
    }
}

}  // namespace dero::db::sqlite::engine
