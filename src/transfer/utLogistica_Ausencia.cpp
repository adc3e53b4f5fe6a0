/*
 * Reads an uploaded list of failed delivery attempts from JSON text by forwarding the text and
 * options to from_json.
 */
#include "transfer/utLogistica_Ausencia.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaLogistica_Ausencia> JSONToLogistica_Ausencia(std::string_view text,
                                                                 const ReadOptions& options) {
    return from_json<TListaLogistica_Ausencia>(text, options);
}

}  // namespace dero::transfer
