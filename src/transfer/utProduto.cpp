/*
 * Writes product lists as JSON; each overload forwards its argument to the shared to_json writer.
 */
#include "transfer/utProduto.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ProdutoToJSON(const TListaProduto& list) {
    return to_json(list);
}
std::string ProdutoToJSON(const std::optional<TListaProduto>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
