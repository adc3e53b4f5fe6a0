/*
 * Registers every inventory method in one method table: the two lists through their own binders,
 * then the scan, single-count and upload methods under their client names.
 */
#include "methods/inventory/inventory.hpp"
#include "server/rpc/typed_binder.hpp"

namespace dero::methods::inventory {

void bind_inventory_methods(server::rpc::MethodTable& table) {
    bind_inventario(table);
    bind_inventario_barra(table);
    server::rpc::bind_method(table, "RetornaQtdProdutoInventario", RetornaQtdProdutoInventario);
    server::rpc::bind_method(table, "AtualizaProdutoInventario", AtualizaProdutoInventario);
    server::rpc::bind_method(table, "SincronizarInventario", SincronizarInventario);
}

}  // namespace dero::methods::inventory
