/*
 * Forwards both overloads to to_json, which writes the list's envelope, or null for an empty
 * optional.
 */
#include "transfer/utColetaNota.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ColetaNotaToJSON(const TListaColetaNota& list) {
    return to_json(list);
}
std::string ColetaNotaToJSON(const std::optional<TListaColetaNota>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
