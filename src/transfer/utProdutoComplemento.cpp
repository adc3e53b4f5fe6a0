/*
 * Writes product complement lists as JSON text; the plain and optional overloads both forward to
 * to_json.
 */
#include "transfer/utProdutoComplemento.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ProdutoComplementoToJSON(const TListaProdutoComplemento& list) {
    return to_json(list);
}
std::string ProdutoComplementoToJSON(const std::optional<TListaProdutoComplemento>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
