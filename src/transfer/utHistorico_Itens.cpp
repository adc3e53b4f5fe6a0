/*
 * Writes lists of recent document lines as JSON, with each overload forwarding its list, bare or
 * optional, to to_json.
 */
#include "transfer/utHistorico_Itens.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Historico_ItensToJSON(const TListaHistorico_Itens& list) {
    return to_json(list);
}
std::string Historico_ItensToJSON(const std::optional<TListaHistorico_Itens>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
