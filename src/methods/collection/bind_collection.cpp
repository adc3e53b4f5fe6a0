/*
 * Registers the collection methods in the RPC method table: seven lists through their bind
 * functions, then SincronizarColeta directly under its own name.
 */
#include "methods/collection/collection.hpp"
#include "server/rpc/typed_binder.hpp"

namespace dero::methods::collection {

void bind_collection_methods(server::rpc::MethodTable& table) {
    bind_coleta(table);
    bind_coleta_nota(table);
    bind_coleta_tipo(table);
    bind_coleta_produto(table);
    bind_coleta_produto_cliente(table);
    bind_item_coleta_reciclado(table);
    bind_item_coleta_residuo(table);
    server::rpc::bind_method(table, "SincronizarColeta", SincronizarColeta);
}

}  // namespace dero::methods::collection
