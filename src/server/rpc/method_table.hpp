#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/rpc/method.hpp"

namespace dero::server::rpc {

// The remote interface as data: one row per method. Lookup by name ignores
// case. Rows are declared once (remote_interface()); domains attach their
// handlers with bind() before the server starts, and from then on the table
// is only read.
class MethodTable {
  public:
    // Declares a row; `parameters` is a comma-separated list of
    // "[out|var] <name> <type>" and `result` a type name or "none"
    // (types: string, integer, int64, boolean, json, stream, connection).
    // Throws std::invalid_argument on a malformed or repeated declaration.
    Method& declare(std::string name, std::string_view parameters, std::string_view result);

    // Attaches a handler to a declared method; throws std::invalid_argument
    // when the name is not declared. Only a handler that never blocks (no
    // database, no files) may be bound to run inline.
    void bind(std::string_view name, Handler handler, Runs runs = Runs::OnWorker);

    const Method* find(std::string_view name) const;
    const std::vector<std::unique_ptr<Method>>& methods() const { return methods_; }
    std::size_t size() const { return methods_.size(); }

  private:
    std::vector<std::unique_ptr<Method>> methods_;
    std::unordered_map<std::string, Method*> by_lower_name_;
};

// The whole remote interface of the server module, without handlers.
MethodTable remote_interface();

// Names of the server module that clients reach but may not call (its
// creation and after-connect handlers).
bool is_internal_handler(std::string_view name);

std::string to_lower(std::string_view text);

}  // namespace dero::server::rpc
