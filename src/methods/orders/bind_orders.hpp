#pragma once

#include "server/rpc/method_table.hpp"

namespace dero::methods::orders {

// Attaches SincronizarPedido and CancelaPedido to their rows of the remote
// interface. F_Movimenta_Numero_de_Serie takes a connection and is called
// from inside the server only.
void bind_order_methods(server::rpc::MethodTable& table);

}  // namespace dero::methods::orders
