/*
 * Writes cancellation reason lists as JSON; both overloads forward straight to to_json.
 */
#include "transfer/utStatusCancela.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string StatusCancelaToJSON(const TListaStatusCancela& list) {
    return to_json(list);
}
std::string StatusCancelaToJSON(const std::optional<TListaStatusCancela>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
