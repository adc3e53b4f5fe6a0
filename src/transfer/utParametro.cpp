/*
 * Writes parameter lists as JSON; the plain and optional overloads each forward straight to
 * to_json.
 */
#include "transfer/utParametro.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ParametroToJSON(const TListaParametro& list) {
    return to_json(list);
}
std::string ParametroToJSON(const std::optional<TListaParametro>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
