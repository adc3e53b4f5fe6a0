#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

namespace dero::server::rpc {

// The types a remote parameter or result can have. `Connection` marks a
// parameter that only callers inside the server can supply (a database
// connection): a method that has one cannot be called remotely.
enum class WireType { None, String, Integer, Int64, Boolean, Json, Stream, Connection };

// In: sent by the client. Out: sent back only. Var: sent back, and taken from
// the client when it supplies a value for it.
enum class Direction { In, Out, Var };

std::string_view wire_type_name(WireType type);

using Bytes = std::vector<std::uint8_t>;

// A JSON result already written as text (a list in its envelope): the reply
// carries it as it is, without parsing it again.
struct JsonText {
    std::string text;
};

// One argument or result value. Integer and Int64 both hold std::int64_t; the
// declared type tells them apart. monostate is "no value". A JSON value is a
// boost::json::value, or JsonText for a result written beforehand.
using Value = std::variant<std::monostate, std::string, std::int64_t, bool, boost::json::value,
                           Bytes, JsonText>;

}  // namespace dero::server::rpc
