/*
 * Writes carrier lists as JSON text; both overloads forward their argument unchanged to the shared
 * to_json.
 */
#include "transfer/utTransportadora.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string TransportadoraToJSON(const TListaTransportadora& list) {
    return to_json(list);
}
std::string TransportadoraToJSON(const std::optional<TListaTransportadora>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
