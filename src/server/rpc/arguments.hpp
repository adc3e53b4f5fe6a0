#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "server/rpc/value.hpp"

namespace dero::server::rpc {

struct Method;

// The parameter values of one call, one per declared parameter, in
// declaration order. Inputs are decoded and typed by the codecs before the
// handler sees them; out parameters start as their type's zero value.
class Arguments {
  public:
    explicit Arguments(const Method& method);

    const Method& method() const { return *method_; }
    std::size_t size() const { return values_.size(); }

    const std::string& text(std::size_t index) const;
    std::int64_t integer(std::size_t index) const;  // Integer and Int64
    bool boolean(std::size_t index) const;
    const boost::json::value& json(std::size_t index) const;

    const Value& operator[](std::size_t index) const { return values_.at(index); }
    void set(std::size_t index, Value value) { values_.at(index) = std::move(value); }

  private:
    const Method* method_;
    std::vector<Value> values_;
};

}  // namespace dero::server::rpc
