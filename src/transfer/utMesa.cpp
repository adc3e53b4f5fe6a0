/*
 * Serializes a table list, present or absent, by forwarding it to the shared to_json writer.
 */
#include "transfer/utMesa.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string MesaToJSON(const TListaMesa& list) {
    return to_json(list);
}
std::string MesaToJSON(const std::optional<TListaMesa>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
