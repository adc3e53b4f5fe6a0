/*
 * Serialises open quotation lists to JSON; each overload is a one-line call to the to_json
 * template.
 */
#include "transfer/utCotacao_new.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Cotacao_newToJSON(const TListaCotacao_new& list) {
    return to_json(list);
}
std::string Cotacao_newToJSON(const std::optional<TListaCotacao_new>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
