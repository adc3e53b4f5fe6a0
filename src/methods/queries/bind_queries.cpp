/*
 * Registers RetornaSelect on the RPC method table under the name clients use to call it.
 */
#include "methods/queries/bind_queries.hpp"

#include "methods/queries/retorna_select.hpp"
#include "server/rpc/typed_binder.hpp"

namespace dero::methods::queries {

void bind_query_methods(server::rpc::MethodTable& table) {
    server::rpc::bind_method(table, "RetornaSelect", RetornaSelect);
}

}  // namespace dero::methods::queries
