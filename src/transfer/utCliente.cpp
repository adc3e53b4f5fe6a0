/*
 * Passes the customer list to to_json; the optional overload yields the text null when there is no
 * list.
 */
#include "transfer/utCliente.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ClienteToJSON(const TListaCliente& list) {
    return to_json(list);
}
std::string ClienteToJSON(const std::optional<TListaCliente>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
