#pragma once

// Read-only statements with bounds: how statements whose text comes from a
// client (the named queries) run. The driver refuses anything but one query
// that reads (no writes, no definitions, no sequence draws, nothing that
// changes the session), stops it when it runs too long or returns too many
// rows, and leaves the session as it found it in every case: a refusal or a
// stop is an error of that call only.

#include <chrono>
#include <cstddef>
#include <string_view>

#include "db/error.hpp"

namespace dero::db {

struct ReadOnlyLimits {
    // The longest the statement may run, fetching included; zero for no bound.
    std::chrono::milliseconds time{std::chrono::seconds(60)};
    // The most rows it may return; zero for no bound. A statement with more
    // rows fails: a cut result would read as the whole answer.
    std::size_t max_rows = 0;
};

// Oracle's number for a write inside a read-only transaction, used for every
// refusal so callers tell them apart from other database errors.
inline constexpr int kReadOnlyRefusedCode = 1456;
// Oracle's number for a cancelled call, used when a bound stops a statement.
inline constexpr int kLimitExceededCode = 1013;

// "ORA-01456: ... (<what>)": the statement does something a read-only query
// may not.
DatabaseError read_only_refusal(std::string_view what);
// The statement ran longer than `limits.time`.
DatabaseError time_limit_exceeded(const ReadOnlyLimits& limits);
// The statement returned more than `limits.max_rows` rows.
DatabaseError row_limit_exceeded(const ReadOnlyLimits& limits);

}  // namespace dero::db
