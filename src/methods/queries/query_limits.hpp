#pragma once

// The bounds of the named queries (statements whose text may come from the
// client): how long one may run, how large its reply may be, and whether
// client SQL is accepted at all. Set once at start-up, before any call.

#include <chrono>
#include <cstddef>

namespace dero::methods::queries {

struct QueryLimits {
    std::chrono::milliseconds time{std::chrono::seconds(60)};
    std::size_t reply_bytes = std::size_t{64} << 20;
    bool client_sql = true;
};

// The limits in force; the defaults until set.
const QueryLimits& query_limits();
void set_query_limits(const QueryLimits& limits);

}  // namespace dero::methods::queries
