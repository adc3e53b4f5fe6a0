/*
 * Writes per-product stock-level lists as JSON by forwarding either overload to to_json.
 */
#include "transfer/utEstoque.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string EstoqueToJSON(const TListaEstoque& list) {
    return to_json(list);
}
std::string EstoqueToJSON(const std::optional<TListaEstoque>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
