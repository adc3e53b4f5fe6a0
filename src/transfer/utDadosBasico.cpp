/*
 * Writes the server date and sync-window records as JSON through to_json, for a bare or an
 * optional list.
 */
#include "transfer/utDadosBasico.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string DadosBasicoToJSON(const TListaDadosBasico& list) {
    return to_json(list);
}
std::string DadosBasicoToJSON(const std::optional<TListaDadosBasico>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
