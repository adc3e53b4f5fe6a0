#pragma once

// Argument decoding and result encoding of remote calls, shared by the HTTP
// and the TCP transport. Every decoding failure is a dero::Error: BadArgument
// for a value or shape the caller got wrong, NotFound for an unknown method or
// class.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/array.hpp>

#include "errors/error_kind.hpp"
#include "server/rpc/arguments.hpp"
#include "server/rpc/call_error.hpp"
#include "server/rpc/method_table.hpp"

namespace dero::server::rpc {

// ---- HTTP (REST addressing) ----

// What the request target names under /datasnap/rest/TServerMethods1/.
struct RestTarget {
    std::string method;                 // percent-decoded, without the quotes
    bool quoted = false;                // "%22Name%22": exactly that method, whatever the verb
    std::vector<std::string> segments;  // percent-decoded path parameters
    bool stream_as_json = false;        // ?json=true
};

// nullopt when the path lies outside the RPC namespace. Throws BadArgument on a
// malformed percent escape.
std::optional<RestTarget> parse_rest_target(std::string_view target);

// The method a verb calls: GET the method itself; POST, PUT and DELETE first
// the prefixed name (update/accept/cancel) and, without such a method, the
// method itself. Throws NotFound for an unknown method or one that is not
// callable, BadArgument for an unsupported verb or a method that needs
// an argument no client can send.
const Method& resolve_rest_method(const MethodTable& table, std::string_view verb,
                                  const RestTarget& target);

// Inputs from the path segments, then from the body (see protocol notes).
// `body` is empty for a request without one.
Arguments decode_rest_arguments(const Method& method, const std::vector<std::string>& segments,
                                std::string_view body);

// ---- TCP (framed JSON) ----

struct JsonCall {
    std::string method;
    boost::json::array values;
};

// {"execute":{"TServerMethods1.<Method>":[...]}}; throws BadArgument.
JsonCall parse_json_call(std::string_view text);

// The method by name (case-insensitive); throws as resolve_rest_method.
const Method& resolve_method(const MethodTable& table, std::string_view name);

// Inputs in declaration order, typed as in JSON.
Arguments decode_json_arguments(const Method& method, const boost::json::array& values);

// ---- Results ----

// {"result":[<out and var parameters in order>, <return value>]}. A stream is
// written as an array of byte values.
std::string encode_result(const Arguments& args, const Value& result);

// {"error":"<message>"}
std::string encode_error(std::string_view message);

}  // namespace dero::server::rpc
