/*
 * Writes lists of stock entries awaiting a check as JSON; both overloads hand the list to to_json.
 */
#include "transfer/utEspelho_Entrada.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Espelho_EntradaToJSON(const TListaEspelho_Entrada& list) {
    return to_json(list);
}
std::string Espelho_EntradaToJSON(const std::optional<TListaEspelho_Entrada>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
