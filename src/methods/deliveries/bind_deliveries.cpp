#include "methods/deliveries/deliveries.hpp"

namespace dero::methods::deliveries {

void bind_deliveries_methods(server::rpc::MethodTable& table) {
    detail::bind_cliente_logistica(table);
    detail::bind_endereco_logistica(table);
    detail::bind_fornecedor_logistica(table);
    detail::bind_transportadora(table);
    detail::bind_veiculo_transportadora(table);
    detail::bind_logistica(table);
}

}  // namespace dero::methods::deliveries
