#pragma once

// What holds a connection of the embedded engine to reading while a
// client's query runs (see db/read_only.hpp):
//  - an authorizer that lets statements prepared meanwhile only select, read
//    and call functions, never draw from a sequence; every other action
//    (writes, definitions, ATTACH, PRAGMA, transactions) is denied. Installing
//    it makes SQLite prepare the connection's cached statements again, so a
//    stored function's statements are checked too;
//  - PRAGMA query_only, so that nothing prepared before can write either;
//  - a progress handler that interrupts the statement once its time is up.
// The destructor puts the connection back as it was.

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <string>

#include "db/read_only.hpp"

namespace dero::db::sqlite::engine {

class ReadOnlyGuard {
  public:
    // Throws DatabaseError when the connection cannot be put in that state.
    ReadOnlyGuard(sqlite3* db, const ReadOnlyLimits& limits);
    ~ReadOnlyGuard();
    ReadOnlyGuard(const ReadOnlyGuard&) = delete;
    ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

    // The first action the authorizer denied, as a refusal names it.
    const std::optional<std::string>& denied() const { return denied_; }
    // Whether the progress handler stopped a statement.
    bool timed_out() const { return timed_out_; }

  private:
    static int authorize(void* self, int action, const char* first, const char* second,
                         const char* database, const char* trigger);
    static int progress(void* self);

    sqlite3* db_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::optional<std::string> denied_;
    bool timed_out_ = false;
};

}  // namespace dero::db::sqlite::engine
