/*
 * Writes price table lists as JSON; the plain and optional overloads both forward to to_json.
 */
#include "transfer/utTabela_Preco.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Tabela_PrecoToJSON(const TListaTabela_Preco& list) {
    return to_json(list);
}
std::string Tabela_PrecoToJSON(const std::optional<TListaTabela_Preco>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
