/*
 * Declares the hook that adds the query methods to a method table.
 */
#pragma once

#include "server/rpc/method_table.hpp"

namespace dero::methods::queries {

void bind_query_methods(server::rpc::MethodTable& table);

}  // namespace dero::methods::queries
