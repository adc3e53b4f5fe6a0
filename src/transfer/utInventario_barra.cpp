/*
 * Serializes a scannable bar-code list, present or absent, by handing it directly to the shared
 * to_json writer.
 */
#include "transfer/utInventario_barra.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Inventario_barraToJSON(const TListaInventario_barra& list) {
    return to_json(list);
}
std::string Inventario_barraToJSON(const std::optional<TListaInventario_barra>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
