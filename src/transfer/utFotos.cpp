/*
 * Parses lists of device photos from JSON text through from_json<TListaFotos>, passing the options
 * through.
 */
#include "transfer/utFotos.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaFotos> JSONToFotos(std::string_view text, const ReadOptions& options) {
    return from_json<TListaFotos>(text, options);
}

}  // namespace dero::transfer
