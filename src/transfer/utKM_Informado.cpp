/*
 * Reads an uploaded odometer-reading list from JSON text by forwarding the text and options to the
 * shared from_json.
 */
#include "transfer/utKM_Informado.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaKM_Informado> JSONToKM_Informado(std::string_view text,
                                                     const ReadOptions& options) {
    return from_json<TListaKM_Informado>(text, options);
}

}  // namespace dero::transfer
