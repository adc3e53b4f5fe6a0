/*
 * Checks at binding time that a handler's parameter shapes and result type, worked out from its
 * C++ signature, agree with the declared row. Otherwise it throws std::logic_error describing the
 * difference.
 */
#include "server/rpc/typed_binder.hpp"

namespace dero::server::rpc {

namespace {

// Wording for the error message: "is an input", "is out" or "is var".
std::string direction_of(const Parameter& p) {
    switch (p.direction) {
        case Direction::In:
            return "an input";
        case Direction::Out:
            return "out";
        case Direction::Var:
            return "var";
    }
    return "?";
}

}  // namespace

void check_binding(const Method& row, const std::vector<ParameterShape>& parameters,
                   WireType result) {
    auto refuse = [&](const std::string& what) {
        throw std::logic_error(row.name + ": the handler does not match the declaration: " + what);
    };
    // Counts are compared first so the loop below can index row.parameters with the handler's
    // indices.
    if (parameters.size() != row.parameters.size())
        refuse("it takes " + std::to_string(parameters.size()) + " parameter(s), the row has " +
               std::to_string(row.parameters.size()));
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const Parameter& p = row.parameters[i];
        if (parameters[i].type != p.type)
            refuse("parameter " + p.name + " is declared " + std::string(wire_type_name(p.type)) +
                   ", the handler takes " + std::string(wire_type_name(parameters[i].type)));
        // A reference is required exactly for out and var. For the row "JSONPedido json, var
        // vCodigoRetorno int64", the shapes must be json without a reference, then int64 with one.
        if (parameters[i].reference != (p.direction != Direction::In))
            refuse("parameter " + p.name + " is " + direction_of(p) + ", so the handler must " +
                   (parameters[i].reference ? "not take it by reference"
                                            : "take it as a non-const reference"));
    }
    if (result != row.result)
        refuse("the result is declared " + std::string(wire_type_name(row.result)) +
               ", the handler returns " + std::string(wire_type_name(result)));
}

}  // namespace dero::server::rpc
