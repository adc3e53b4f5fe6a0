/*
 * Serializes a technician list, present or absent, by passing it straight to the shared to_json
 * writer.
 */
#include "transfer/utOperadorTecnica.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string OperadorTecnicaToJSON(const TListaOperadorTecnica& list) {
    return to_json(list);
}
std::string OperadorTecnicaToJSON(const std::optional<TListaOperadorTecnica>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
