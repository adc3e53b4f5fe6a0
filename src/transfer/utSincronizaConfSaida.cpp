/*
 * Reads exit conference lists from JSON text by forwarding the text and read options to from_json.
 */
#include "transfer/utSincronizaConfSaida.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaSincronizaConfSaida> JSONToSincronizaConfSaida(std::string_view text,
                                                                   const ReadOptions& options) {
    return from_json<TListaSincronizaConfSaida>(text, options);
}

}  // namespace dero::transfer
