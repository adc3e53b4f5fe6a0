/*
 * Writes quotation product line lists as JSON text; both overloads forward their argument to
 * to_json unchanged.
 */
#include "transfer/utProdutos_Cotacao_new.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Produtos_Cotacao_newToJSON(const TListaProdutos_Cotacao_new& list) {
    return to_json(list);
}
std::string Produtos_Cotacao_newToJSON(const std::optional<TListaProdutos_Cotacao_new>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
