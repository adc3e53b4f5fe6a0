#pragma once

#include "server/rpc/method_table.hpp"

namespace dero::service {

// Attaches the handlers of every domain that is built to the remote
// interface's rows. A domain adds one line here.
void bind_all_methods(server::rpc::MethodTable& table);

}  // namespace dero::service
