/*
 * Parses customer-to-tab links by handing the text and options to from_json, with
 * TListaControleClienteComanda named as the target type.
 */
#include "transfer/utControleClienteComanda.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaControleClienteComanda> JSONToControleClienteComanda(
    std::string_view text, const ReadOptions& options) {
    return from_json<TListaControleClienteComanda>(text, options);
}

}  // namespace dero::transfer
