/*
 * Serializes a serial-number list, present or absent, by passing it unchanged to the shared
 * to_json writer.
 */
#include "transfer/utNrSerie_Cotacao_new.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string NrSerie_Cotacao_newToJSON(const TListaNrSerie_Cotacao_new& list) {
    return to_json(list);
}
std::string NrSerie_Cotacao_newToJSON(const std::optional<TListaNrSerie_Cotacao_new>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
