/*
 * Converts TListaOrdemServico lists both ways: the two writers forward a present or absent list to
 * to_json, and the reader passes the text and options to from_json<TListaOrdemServico>.
 */
#include "transfer/utOrdemServico.hpp"

#include "transfer/json_reader.hpp"
#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string OrdemServicoToJSON(const TListaOrdemServico& list) {
    return to_json(list);
}
std::string OrdemServicoToJSON(const std::optional<TListaOrdemServico>& list) {
    return to_json(list);
}

std::optional<TListaOrdemServico> JSONToOrdemServico(std::string_view text,
                                                     const ReadOptions& options) {
    return from_json<TListaOrdemServico>(text, options);
}

}  // namespace dero::transfer
