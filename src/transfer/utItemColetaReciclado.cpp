/*
 * Serializes a recyclable collection-item list, present or absent, by forwarding it unchanged to
 * the shared to_json writer.
 */
#include "transfer/utItemColetaReciclado.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ItemColetaRecicladoToJSON(const TListaItemColetaReciclado& list) {
    return to_json(list);
}
std::string ItemColetaRecicladoToJSON(const std::optional<TListaItemColetaReciclado>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
