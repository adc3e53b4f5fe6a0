/*
 * Forwards both bar-code list overloads to to_json, which writes null when the optional is empty.
 */
#include "transfer/utCodigo_Barra.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Codigo_BarraToJSON(const TListaCodigo_Barra& list) {
    return to_json(list);
}
std::string Codigo_BarraToJSON(const std::optional<TListaCodigo_Barra>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
