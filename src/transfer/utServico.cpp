/*
 * Writes service lists as JSON; each overload forwards its argument to to_json.
 */
#include "transfer/utServico.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string ServicoToJSON(const TListaServico& list) {
    return to_json(list);
}
std::string ServicoToJSON(const std::optional<TListaServico>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
