#pragma once

// utNrSerie_Cotacao_new: carries serial numbers that may be used for those lines.
// Sent by GetJSONListaNrSerie_Cotacao_new.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TNrSerie_Cotacao_new {
    std::string FCd_Produto;
    std::string FNr_Serie;
    std::string FNr_Serie_For;
    std::string FPeso;
    std::string FQtd_Registro;

    bool operator==(const TNrSerie_Cotacao_new&) const = default;
};
DERO_TRANSFER_CLASS(utNrSerie_Cotacao_new, TNrSerie_Cotacao_new, FCd_Produto, FNr_Serie,
                    FNr_Serie_For, FPeso, FQtd_Registro)

struct TListaNrSerie_Cotacao_new {
    std::vector<TNrSerie_Cotacao_new> FListaNrSerie_Cotacao_new;

    bool operator==(const TListaNrSerie_Cotacao_new&) const = default;
};
DERO_TRANSFER_CLASS(utNrSerie_Cotacao_new, TListaNrSerie_Cotacao_new, FListaNrSerie_Cotacao_new)

// The list in its JSON envelope; no list gives "null".
std::string NrSerie_Cotacao_newToJSON(const TListaNrSerie_Cotacao_new& list);
std::string NrSerie_Cotacao_newToJSON(const std::optional<TListaNrSerie_Cotacao_new>& list);

}  // namespace dero::transfer
