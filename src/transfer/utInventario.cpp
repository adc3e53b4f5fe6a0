/*
 * Serializes an inventory list, or its absence, through the shared to_json writer with no extra
 * processing.
 */
#include "transfer/utInventario.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string InventarioToJSON(const TListaInventario& list) {
    return to_json(list);
}
std::string InventarioToJSON(const std::optional<TListaInventario>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
