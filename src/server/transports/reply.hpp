#pragma once

#include <string>
#include <string_view>

#include "errors/error_kind.hpp"

namespace dero::server::rpc {
class Metrics;
}

namespace dero::server::transports {

// The answer to one remote call, ready for either transport: the HTTP status
// and body; the TCP transport sends the body alone.
struct Reply {
    unsigned status = 200;
    std::string body;
    bool binary = false;  // a stream's bytes, not JSON
};

// The HTTP status of an error kind.
unsigned http_status(ErrorKind kind);

// Every error reply of both transports is built here: {"error":"<message>"}
// with the kind's status, counted in `metrics` by kind (when given).
Reply refusal(rpc::Metrics* metrics, ErrorKind kind, std::string_view message);
Reply refusal(rpc::Metrics* metrics, const Error& error);

}  // namespace dero::server::transports
