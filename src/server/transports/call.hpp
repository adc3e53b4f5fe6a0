#pragma once

#include <functional>
#include <string>

#include "server/rpc/arguments.hpp"
#include "server/rpc/method.hpp"
#include "server/rpc/metrics.hpp"

namespace dero::server::transports {

// The answer to one remote call, ready for either transport.
struct Reply {
    unsigned status = 200;
    std::string body;
    bool binary = false;  // a stream's bytes, not JSON
};

Reply error_reply(unsigned status, std::string_view message);

// Decodes the arguments, runs the method on the module and encodes the
// result. Runs on the session's strand. With `raw_stream` a stream result is
// answered with its bytes instead of JSON.
Reply execute_call(const rpc::Method& method, const std::function<rpc::Arguments()>& decode,
                   session::ServerModule& module, rpc::Metrics* metrics, bool raw_stream);

}  // namespace dero::server::transports
