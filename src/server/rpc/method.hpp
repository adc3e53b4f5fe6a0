#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "server/rpc/arguments.hpp"
#include "server/rpc/value.hpp"

namespace dero::server::session {
class ServerModule;
}

namespace dero::server::rpc {

struct Parameter {
    std::string name;
    WireType type = WireType::String;
    Direction direction = Direction::In;

    bool takes_input() const { return direction != Direction::Out; }
    bool returned() const { return direction != Direction::In; }
};

// A method's implementation. It reads its inputs from `args`, may set its out
// and var parameters there, and returns the method's return value (monostate
// for a method without one). Anything it throws becomes an error reply: a
// dero::Error keeps its kind, any other exception is an internal error (500).
using Handler = std::function<Value(session::ServerModule& module, Arguments& args)>;

// Where a method's handler may run.
enum class Runs {
    // On a worker thread: it may block on the database or on files.
    OnWorker,
    // Also on the I/O thread that read the request, when its session is
    // free: it answers from its arguments alone, at once.
    Inline,
};

// One row of the remote interface.
struct Method {
    std::size_t id = 0;  // position in the table
    std::string name;
    std::vector<Parameter> parameters;
    WireType result = WireType::None;
    Handler handler;  // empty: declared but not available on this server
    Runs runs = Runs::OnWorker;

    std::size_t required_inputs() const;  // In parameters
    std::size_t optional_inputs() const;  // Var parameters
    // The parameter that cannot travel (a Connection), or nullptr.
    const Parameter* untransportable() const;
};

}  // namespace dero::server::rpc
