/*
 * Serializes a residue collection-item list, present or absent, by passing it straight to the
 * shared to_json writer.
 */
#include "transfer/utItemColetaResiduo.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ItemColetaResiduoToJSON(const TListaItemColetaResiduo& list) {
    return to_json(list);
}
std::string ItemColetaResiduoToJSON(const std::optional<TListaItemColetaResiduo>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
