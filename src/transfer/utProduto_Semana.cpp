/*
 * Writes weekday product lists as JSON; both overloads hand the list straight to the shared
 * to_json.
 */
#include "transfer/utProduto_Semana.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Produto_SemanaToJSON(const TListaProduto_Semana& list) {
    return to_json(list);
}
std::string Produto_SemanaToJSON(const std::optional<TListaProduto_Semana>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
