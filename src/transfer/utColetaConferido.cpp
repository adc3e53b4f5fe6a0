/*
 * Reads the list through from_json, which throws ReadError on bad input and returns no list for
 * JSON null.
 */
#include "transfer/utColetaConferido.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaColetaConferido> JSONToColetaConferido(std::string_view text,
                                                           const ReadOptions& options) {
    return from_json<TListaColetaConferido>(text, options);
}

}  // namespace dero::transfer
