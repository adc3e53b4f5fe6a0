/*
 * Publishes every delivery method on one table. The six detail binders register the lists, and
 * bind_method registers the delivery upload, the absence upload, the mileage upload and the
 * carrier designation, each under its function's own name.
 */
#include "methods/deliveries/deliveries.hpp"
#include "methods/deliveries/uploads.hpp"
#include "server/rpc/typed_binder.hpp"

namespace dero::methods::deliveries {

void bind_deliveries_methods(server::rpc::MethodTable& table) {
    detail::bind_cliente_logistica(table);
    detail::bind_endereco_logistica(table);
    detail::bind_fornecedor_logistica(table);
    detail::bind_transportadora(table);
    detail::bind_veiculo_transportadora(table);
    detail::bind_logistica(table);
    server::rpc::bind_method(table, "SincronizarLogistica", SincronizarLogistica);
    server::rpc::bind_method(table, "SincronizarLogisticaAusencia", SincronizarLogisticaAusencia);
    server::rpc::bind_method(table, "SincronizarKM_Informado", SincronizarKM_Informado);
    server::rpc::bind_method(table, "DesignaLogisticaTransportadora",
                             DesignaLogisticaTransportadora);
}

}  // namespace dero::methods::deliveries
