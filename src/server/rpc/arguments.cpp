/*
 * Holds one call's values in a vector parallel to the method's parameter list, with each slot
 * first set to the zero value of its wire type so that out parameters always have something to
 * encode. The typed readers go through get_as, which throws std::logic_error naming the parameter
 * when the slot holds another alternative, so a handler reading with the wrong accessor stops
 * instead of misreading.
 */
#include "server/rpc/arguments.hpp"

#include <stdexcept>

#include "server/rpc/method.hpp"

namespace dero::server::rpc {

namespace {

// Integer and Int64 share the int64 alternative; any wire type not listed gets monostate.
Value zero_of(WireType type) {
    switch (type) {
        case WireType::String:
            return std::string();
        case WireType::Integer:
        case WireType::Int64:
            return std::int64_t{0};
        case WireType::Boolean:
            return false;
        case WireType::Json:
            return boost::json::value();
        case WireType::Stream:
            return Bytes();
        default:
            return std::monostate{};
    }
}

template <typename T>
const T& get_as(const std::vector<Value>& values, std::size_t index, const Method& method) {
    const auto& v = values.at(index);
    if (const auto* p = std::get_if<T>(&v))
        return *p;
    throw std::logic_error(method.name + ": parameter " + method.parameters.at(index).name +
                           " read with the wrong type");
}

}  // namespace

// Only a pointer to the method is kept, so the Method must outlive these Arguments.
Arguments::Arguments(const Method& method) : method_(&method) {
    values_.reserve(method.parameters.size());
    for (const auto& p : method.parameters)
        values_.push_back(zero_of(p.type));
}

const std::string& Arguments::text(std::size_t index) const {
    return get_as<std::string>(values_, index, *method_);
}

std::int64_t Arguments::integer(std::size_t index) const {
    return get_as<std::int64_t>(values_, index, *method_);
}

bool Arguments::boolean(std::size_t index) const {
    return get_as<bool>(values_, index, *method_);
}

const boost::json::value& Arguments::json(std::size_t index) const {
    return get_as<boost::json::value>(values_, index, *method_);
}

}  // namespace dero::server::rpc
