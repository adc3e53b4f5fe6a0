/*
 * Forwards both overloads to to_json, which writes the envelope, or null when the optional holds
 * no list.
 */
#include "transfer/utColetaProduto.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ColetaProdutoToJSON(const TListaColetaProduto& list) {
    return to_json(list);
}
std::string ColetaProdutoToJSON(const std::optional<TListaColetaProduto>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
