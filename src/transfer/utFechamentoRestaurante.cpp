/*
 * Parses tab-closing requests from JSON; from_json is given TListaFechamentoRestaurante
 * explicitly, since neither the text nor the options reveal the target type.
 */
#include "transfer/utFechamentoRestaurante.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaFechamentoRestaurante> JSONToFechamentoRestaurante(std::string_view text,
                                                                       const ReadOptions& options) {
    return from_json<TListaFechamentoRestaurante>(text, options);
}

}  // namespace dero::transfer
