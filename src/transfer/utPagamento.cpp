/*
 * Writes payment lists as JSON text; both overloads pass the list unchanged to the shared to_json
 * writer.
 */
#include "transfer/utPagamento.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string PagamentoToJSON(const TListaPagamento& list) {
    return to_json(list);
}
std::string PagamentoToJSON(const std::optional<TListaPagamento>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
