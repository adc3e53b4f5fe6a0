/*
 * Both overloads turn a TListaColetaProdutoCliente into JSON text by passing it, bare or optional,
 * to to_json from json_writer.hpp.
 */
#include "transfer/utColetaProdutoCliente.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ColetaProdutoClienteToJSON(const TListaColetaProdutoCliente& list) {
    return to_json(list);
}
std::string ColetaProdutoClienteToJSON(const std::optional<TListaColetaProdutoCliente>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
