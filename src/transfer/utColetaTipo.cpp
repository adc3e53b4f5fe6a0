/*
 * Writes lists of recyclable-material classification types as JSON, with each overload delegating
 * straight to to_json.
 */
#include "transfer/utColetaTipo.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ColetaTipoToJSON(const TListaColetaTipo& list) {
    return to_json(list);
}
std::string ColetaTipoToJSON(const std::optional<TListaColetaTipo>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
