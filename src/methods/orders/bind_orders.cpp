#include "methods/orders/bind_orders.hpp"

#include "methods/orders/cancela_pedido.hpp"
#include "methods/orders/sincronizar_pedido.hpp"

namespace dero::methods::orders {

using server::rpc::Arguments;
using server::rpc::Value;
using server::session::ServerModule;

void bind_order_methods(server::rpc::MethodTable& table) {
    table.bind("SincronizarPedido", [](ServerModule& module, Arguments& args) -> Value {
        std::int64_t vCodigoRetorno = args.integer(1);
        const bool result = SincronizarPedido(module, args.json(0), vCodigoRetorno);
        args.set(1, vCodigoRetorno);
        return result;
    });
    table.bind("CancelaPedido", [](ServerModule& module, Arguments& args) -> Value {
        return CancelaPedido(module, args.text(0), args.text(1), args.text(2), args.text(3),
                             args.text(4), args.text(5));
    });
}

}  // namespace dero::methods::orders
