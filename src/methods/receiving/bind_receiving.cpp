/*
 * Publishes the receiving methods in the method table: the entry list and its JSON twin through
 * bind_espelho_entrada, then both uploads by name.
 */
#include "methods/receiving/receiving.hpp"
#include "server/rpc/typed_binder.hpp"

namespace dero::methods::receiving {

void bind_receiving_methods(server::rpc::MethodTable& table) {
    bind_espelho_entrada(table);
    server::rpc::bind_method(table, "SincronizarEspelho", SincronizarEspelho);
    server::rpc::bind_method(table, "SincronizarCompra", SincronizarCompra);
}

}  // namespace dero::methods::receiving
