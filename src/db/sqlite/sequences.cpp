#include "db/sqlite/sequences.hpp"

#include <thread>

#include "db/error.hpp"

namespace dero::db::sqlite::engine {

SequenceStore::SequenceStore(std::filesystem::path file, std::chrono::milliseconds busy_timeout)
    : file_(std::move(file)), busy_timeout_(busy_timeout) {}

void SequenceStore::open() {
    if (db_)
        return;
    auto db = open_file(file_, busy_timeout_);
    // Every draw must outlive a crash that follows it.
    exec(db.get(),
         "PRAGMA synchronous=FULL;"
         "CREATE TABLE IF NOT EXISTS dero_sequences (name TEXT PRIMARY KEY, next_value INTEGER "
         "NOT NULL, increment INTEGER NOT NULL)",
         busy_timeout_);
    draw_ = prepare(db.get(),
                    "UPDATE dero_sequences SET next_value = next_value + increment WHERE name = ?1 "
                    "RETURNING next_value - increment",
                    true);
    db_ = std::move(db);
}

void SequenceStore::load_names() {
    auto stmt = prepare(db_.get(), "SELECT name FROM dero_sequences");
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        names_.emplace(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    if (rc != SQLITE_DONE)
        throw_error(db_.get(), rc, "reading sequences");
}

bool SequenceStore::exists(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (names_.contains(name))
        return true;
    // Another connection or process may have created it since.
    open();
    load_names();
    return names_.contains(name);
}

void SequenceStore::create(std::string_view name, std::int64_t start, std::int64_t increment) {
    if (increment == 0)
        throw DatabaseError("ORA-04002: INCREMENT must be a non-zero integer", 4002);
    std::lock_guard lock(mutex_);
    open();
    auto stmt = prepare(db_.get(),
                        "INSERT INTO dero_sequences (name, next_value, increment) VALUES (?1, ?2, "
                        "?3) ON CONFLICT (name) DO NOTHING");
    sqlite3_bind_text(stmt.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt.get(), 2, start);
    sqlite3_bind_int64(stmt.get(), 3, increment);
    const auto deadline = std::chrono::steady_clock::now() + busy_timeout_;
    int rc;
    while (is_busy(rc = sqlite3_step(stmt.get())) && std::chrono::steady_clock::now() < deadline) {
        sqlite3_reset(stmt.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (rc != SQLITE_DONE)
        throw_error(db_.get(), rc, "creating sequence");
    if (sqlite3_changes(db_.get()) == 0)
        throw DatabaseError("ORA-00955: name is already used by an existing object", 955);
    names_.emplace(name);
}

std::int64_t SequenceStore::next(std::string_view name) {
    std::lock_guard lock(mutex_);
    open();
    sqlite3_stmt* stmt = draw_.get();
    sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    const auto deadline = std::chrono::steady_clock::now() + busy_timeout_;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            std::int64_t value = sqlite3_column_int64(stmt, 0);
            // Finishing the statement commits the draw.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (rc != SQLITE_DONE)
                throw_error(db_.get(), rc, "drawing from sequence");
            return value;
        }
        sqlite3_reset(stmt);
        if (rc == SQLITE_DONE) {
            sqlite3_clear_bindings(stmt);
            throw DatabaseError("ORA-02289: sequence does not exist: " + std::string(name), 2289);
        }
        if (is_busy(rc) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        sqlite3_clear_bindings(stmt);
        throw_error(db_.get(), rc, "drawing from sequence");
    }
}

}  // namespace dero::db::sqlite::engine
