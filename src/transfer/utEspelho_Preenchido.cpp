/*
 * Parses filled-in entry checks from JSON by calling from_json<TListaEspelho_Preenchido> with the
 * caller's text and options.
 */
#include "transfer/utEspelho_Preenchido.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaEspelho_Preenchido> JSONToEspelho_Preenchido(std::string_view text,
                                                                 const ReadOptions& options) {
    return from_json<TListaEspelho_Preenchido>(text, options);
}

}  // namespace dero::transfer
