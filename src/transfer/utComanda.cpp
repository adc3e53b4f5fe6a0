/*
 * Writes open-tab lists as JSON; the plain and the optional overload both delegate to to_json.
 */
#include "transfer/utComanda.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ComandaToJSON(const TListaComanda& list) {
    return to_json(list);
}
std::string ComandaToJSON(const std::optional<TListaComanda>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
