/*
 * Serializes a document-history list, present or absent, by passing it straight to the shared
 * to_json writer.
 */
#include "transfer/utHistorico_Pedido.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Historico_PedidoToJSON(const TListaHistorico_Pedido& list) {
    return to_json(list);
}
std::string Historico_PedidoToJSON(const std::optional<TListaHistorico_Pedido>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
