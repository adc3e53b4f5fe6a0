/*
 * Writes product-group lists as JSON; both overloads return the result of to_json on their
 * argument.
 */
#include "transfer/utGrupo_Produto.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Grupo_ProdutoToJSON(const TListaGrupo_Produto& list) {
    return to_json(list);
}
std::string Grupo_ProdutoToJSON(const std::optional<TListaGrupo_Produto>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
