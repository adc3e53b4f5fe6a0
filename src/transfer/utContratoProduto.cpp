/*
 * Serialises customer contract-price lists to JSON text, forwarding both the plain and the
 * optional list to to_json.
 */
#include "transfer/utContratoProduto.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ContratoProdutoToJSON(const TListaContratoProduto& list) {
    return to_json(list);
}
std::string ContratoProdutoToJSON(const std::optional<TListaContratoProduto>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
