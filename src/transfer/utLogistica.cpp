/*
 * Both writes and reads the delivery list: the two writers forward to to_json, and the reader
 * forwards the text and options to from_json<TListaLogistica>.
 */
#include "transfer/utLogistica.hpp"

#include "transfer/json_reader.hpp"
#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string LogisticaToJSON(const TListaLogistica& list) {
    return to_json(list);
}
std::string LogisticaToJSON(const std::optional<TListaLogistica>& list) {
    return to_json(list);
}

std::optional<TListaLogistica> JSONToLogistica(std::string_view text, const ReadOptions& options) {
    return from_json<TListaLogistica>(text, options);
}

}  // namespace dero::transfer
