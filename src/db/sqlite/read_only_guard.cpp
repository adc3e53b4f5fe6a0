#include "db/sqlite/read_only_guard.hpp"

#include "db/sqlite/handle.hpp"

namespace dero::db::sqlite::engine {

namespace {

// SQLite virtual-machine steps between two looks at the clock: frequent
// enough to stop within a millisecond or so, rare enough to cost nothing.
constexpr int kProgressSteps = 1000;

// The name a refusal gives an action the authorizer denied.
std::string action_name(int action, const char* first, const char* second) {
    auto named = [&](const char* what, const char* name) {
        return name ? std::string(what) + " " + name : std::string(what);
    };
    switch (action) {
        case SQLITE_INSERT:
            return named("INSERT INTO", first);
        case SQLITE_UPDATE:
            return named("UPDATE", first);
        case SQLITE_DELETE:
            return named("DELETE FROM", first);
        case SQLITE_ATTACH:
            return "ATTACH";
        case SQLITE_DETACH:
            return "DETACH";
        case SQLITE_PRAGMA:
            return named("PRAGMA", first);
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            return "transaction control";
        case SQLITE_FUNCTION:
            return "sequence draw (NEXTVAL)";
        default:
            return "a statement that changes the database (action " + std::to_string(action) +
                   (second ? std::string(" ") + second : std::string()) + ")";
    }
}

}  // namespace

ReadOnlyGuard::ReadOnlyGuard(sqlite3* db, const ReadOnlyLimits& limits) : db_(db) {
    exec(db_, "PRAGMA query_only = ON");
    sqlite3_set_authorizer(db_, &ReadOnlyGuard::authorize, this);
    if (limits.time.count() > 0) {
        deadline_ = std::chrono::steady_clock::now() + limits.time;
        sqlite3_progress_handler(db_, kProgressSteps, &ReadOnlyGuard::progress, this);
    }
}

ReadOnlyGuard::~ReadOnlyGuard() {
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA query_only = OFF", nullptr, nullptr, nullptr);
}

int ReadOnlyGuard::authorize(void* self, int action, const char* first, const char* second,
                             const char*, const char*) {
    auto* guard = static_cast<ReadOnlyGuard*>(self);
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            // Sequences are drawn through a function of the connection; the
            // draw is committed at once and never given back.
            if (!second || (sqlite3_stricmp(second, "dero_nextval") != 0))
                return SQLITE_OK;
            break;
        default:
            break;
    }
    if (!guard->denied_)
        guard->denied_ = action_name(action, first, second);
    return SQLITE_DENY;
}

int ReadOnlyGuard::progress(void* self) {
    auto* guard = static_cast<ReadOnlyGuard*>(self);
    if (std::chrono::steady_clock::now() < *guard->deadline_)
        return 0;
    guard->timed_out_ = true;
    return 1;
}

}  // namespace dero::db::sqlite::engine
