/*
 * Reads an uploaded list of counted inventory quantities from JSON text by forwarding the text and
 * options to from_json.
 */
#include "transfer/utInventario_conferido.hpp"

#include "transfer/json_reader.hpp"

namespace dero::transfer {

std::optional<TListaInventario_conferido> JSONToInventario_conferido(std::string_view text,
                                                                     const ReadOptions& options) {
    return from_json<TListaInventario_conferido>(text, options);
}

}  // namespace dero::transfer
