/*
 * Registers the order methods in the remote method table. Three functions are bound by name
 * directly, and the history and new-quotation groups register themselves through their own bind
 * functions.
 */
#include "methods/orders/bind_orders.hpp"

#include "methods/orders/cancela_pedido.hpp"
#include "methods/orders/cotacao_new.hpp"
#include "methods/orders/gerar_pdf.hpp"
#include "methods/orders/historico.hpp"
#include "methods/orders/sincronizar_pedido.hpp"
#include "server/rpc/typed_binder.hpp"

namespace dero::methods::orders {

void bind_order_methods(server::rpc::MethodTable& table) {
    server::rpc::bind_method(table, "SincronizarPedido", SincronizarPedido);
    server::rpc::bind_method(table, "CancelaPedido", CancelaPedido);
    server::rpc::bind_method(table, "GerarPDF", GerarPDF);
    bind_historico(table);
    bind_cotacao_new(table);
}

}  // namespace dero::methods::orders
