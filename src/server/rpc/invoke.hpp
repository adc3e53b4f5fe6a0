#pragma once

#include "server/rpc/arguments.hpp"
#include "server/rpc/method.hpp"
#include "server/rpc/metrics.hpp"

namespace dero::server::rpc {

// Runs a method's handler on a module and records it in `metrics`. Every
// failure comes out as a dero::Error: a method without a handler is
// NotAvailable, an Error the handler throws keeps its kind (a database error
// is Database), any other exception is Internal with its message.
Value invoke(const Method& method, session::ServerModule& module, Arguments& args,
             Metrics* metrics);

}  // namespace dero::server::rpc
