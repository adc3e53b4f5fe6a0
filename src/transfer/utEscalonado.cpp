/*
 * Writes scaled-price product lists as JSON, with each overload delegating to the to_json
 * template.
 */
#include "transfer/utEscalonado.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string EscalonadoToJSON(const TListaEscalonado& list) {
    return to_json(list);
}
std::string EscalonadoToJSON(const std::optional<TListaEscalonado>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
