/*
 * Reads an uploaded restaurant-order list from JSON text, leaving all parsing to from_json with
 * the given options.
 */
#include "transfer/utLancamento.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaLancamento> JSONToLancamento(std::string_view text,
                                                 const ReadOptions& options) {
    return from_json<TListaLancamento>(text, options);
}

}  // namespace dero::transfer
