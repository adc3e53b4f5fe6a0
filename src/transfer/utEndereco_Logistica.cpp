/*
 * Writes delivery-address lists as JSON text; the plain and the optional overload both forward
 * their argument to to_json.
 */
#include "transfer/utEndereco_Logistica.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Endereco_LogisticaToJSON(const TListaEndereco_Logistica& list) {
    return to_json(list);
}
std::string Endereco_LogisticaToJSON(const std::optional<TListaEndereco_Logistica>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
