#pragma once

// utColetaNota: carries invoices of collections.
// Sent by GetJSONListaColetaNota.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TColetaNota {
    std::string FCd_Coleta_Nota_Classificacao;
    std::string FDescricao;
    std::string FQtd_Registro;

    bool operator==(const TColetaNota&) const = default;
};
DERO_TRANSFER_CLASS(utColetaNota, TColetaNota, FCd_Coleta_Nota_Classificacao, FDescricao,
                    FQtd_Registro)

struct TListaColetaNota {
    std::vector<TColetaNota> FListaColetaNota;

    bool operator==(const TListaColetaNota&) const = default;
};
DERO_TRANSFER_CLASS(utColetaNota, TListaColetaNota, FListaColetaNota)

// The list in its JSON envelope; no list gives "null".
std::string ColetaNotaToJSON(const TListaColetaNota& list);
std::string ColetaNotaToJSON(const std::optional<TListaColetaNota>& list);

}  // namespace dero::transfer
