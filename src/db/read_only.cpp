/*
 * Builds the errors for refused and stopped read-only statements, each carrying an Oracle-style
 * message and the code constant that callers test.
 */
#include "db/read_only.hpp"

#include <string>

namespace dero::db {

DatabaseError read_only_refusal(std::string_view what) {
    return DatabaseError(
        "ORA-01456: may not perform insert/delete/update operation inside a "
        "READ ONLY transaction (" +
            std::string(what) + ")",
        kReadOnlyRefusedCode);
}

// The message gives the bound in milliseconds, for example "longer than 60000 ms" for the default
// limit.
DatabaseError time_limit_exceeded(const ReadOnlyLimits& limits) {
    return DatabaseError(
        "ORA-01013: user requested cancel of current operation (the query ran "
        "longer than " +
            std::to_string(limits.time.count()) + " ms)",
        kLimitExceededCode);
}

// Uses the same code as the time bound, so both stops are one kind of error; only the message
// names the row count.
DatabaseError row_limit_exceeded(const ReadOnlyLimits& limits) {
    return DatabaseError(
        "ORA-01013: user requested cancel of current operation (the query "
        "returned more than " +
            std::to_string(limits.max_rows) + " rows)",
        kLimitExceededCode);
}

}  // namespace dero::db
