#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/rpc/arguments.hpp"
#include "server/rpc/method.hpp"
#include "server/rpc/metrics.hpp"
#include "server/session/session_manager.hpp"
#include "server/transports/reply.hpp"

namespace dero::server::transports {

// Decodes the arguments, runs the method on the module and encodes the
// result. Runs on the session's strand. With `raw_stream` a stream result is
// answered with its bytes instead of JSON.
Reply execute_call(const rpc::Method& method, const std::function<rpc::Arguments()>& decode,
                   session::ServerModule& module, rpc::Metrics* metrics, bool raw_stream);

// The same, on the calling (I/O) thread, for a method bound to run inline
// whose session is free at once; nullopt when the call must be queued on the
// session's strand instead. Saves the two thread hand-offs of a queued call.
std::optional<Reply> try_execute_here(session::SessionManager& sessions,
                                      const std::shared_ptr<session::Session>& session,
                                      const rpc::Method& method,
                                      const std::function<rpc::Arguments()>& decode,
                                      rpc::Metrics* metrics, bool raw_stream);

}  // namespace dero::server::transports
