/*
 * Serializes a module-access list, present or absent, unchanged through the shared to_json writer.
 */
#include "transfer/utModulo.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ModuloToJSON(const TListaModulo& list) {
    return to_json(list);
}
std::string ModuloToJSON(const std::optional<TListaModulo>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
