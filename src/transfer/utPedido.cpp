/*
 * Reads an order list from JSON text by forwarding the text and options to from_json.
 */
#include "transfer/utPedido.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaPedido> JSONToPedido(std::string_view text, const ReadOptions& options) {
    return from_json<TListaPedido>(text, options);
}

}  // namespace dero::transfer
