/*
 * Serializes an operator list, present or absent, by forwarding it unchanged to to_json.
 */
#include "transfer/utOperador.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string OperadorToJSON(const TListaOperador& list) {
    return to_json(list);
}
std::string OperadorToJSON(const std::optional<TListaOperador>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
