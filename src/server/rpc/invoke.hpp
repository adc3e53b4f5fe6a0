#pragma once

#include "server/rpc/arguments.hpp"
#include "server/rpc/method.hpp"
#include "server/rpc/metrics.hpp"

namespace dero::server::rpc {

// Runs a method's handler on a module and records it in `metrics`. Every
// failure comes out as a CallError: a method without a handler is
// NotAvailable, a CallError the handler throws keeps its status, any other
// exception (a database error among them) is Failed with its message.
Value invoke(const Method& method, session::ServerModule& module, Arguments& args,
             Metrics* metrics);

}  // namespace dero::server::rpc
