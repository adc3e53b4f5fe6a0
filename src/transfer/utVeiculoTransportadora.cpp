/*
 * Writes carrier vehicle lists as JSON text; the plain and optional overloads each forward to
 * to_json.
 */
#include "transfer/utVeiculoTransportadora.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string VeiculoTransportadoraToJSON(const TListaVeiculoTransportadora& list) {
    return to_json(list);
}
std::string VeiculoTransportadoraToJSON(const std::optional<TListaVeiculoTransportadora>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
