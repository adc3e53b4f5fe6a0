/*
 * Forwards both overloads to to_json; an empty optional becomes the JSON text null.
 */
#include "transfer/utColeta.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ColetaToJSON(const TListaColeta& list) {
    return to_json(list);
}
std::string ColetaToJSON(const std::optional<TListaColeta>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
