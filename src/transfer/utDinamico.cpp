/*
 * Writes the list of sale free-field settings as JSON, delegating both overloads to to_json.
 */
#include "transfer/utDinamico.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string DinamicoToJSON(const TListaDinamico& list) {
    return to_json(list);
}
std::string DinamicoToJSON(const std::optional<TListaDinamico>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
