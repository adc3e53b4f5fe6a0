/*
 * Writes supplier lists as JSON; the bare and the optional overload each return to_json of their
 * argument.
 */
#include "transfer/utFornecedor.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string FornecedorToJSON(const TListaFornecedor& list) {
    return to_json(list);
}
std::string FornecedorToJSON(const std::optional<TListaFornecedor>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
