/*
 * Parses purchase lists from JSON text through from_json<TListaCompra>, passing the read options
 * on.
 */
#include "transfer/utCompra.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaCompra> JSONToCompra(std::string_view text, const ReadOptions& options) {
    return from_json<TListaCompra>(text, options);
}

}  // namespace dero::transfer
