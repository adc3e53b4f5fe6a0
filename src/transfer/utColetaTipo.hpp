#pragma once

// utColetaTipo: carries classification types of recyclable material.
// Sent by GetJSONListaColetaTipo.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TColetaTipo {
    std::string FCd_Coleta_Tipo_Classificacao;
    std::string FDescricao;
    std::string FQtd_Registro;

    bool operator==(const TColetaTipo&) const = default;
};
DERO_TRANSFER_CLASS(utColetaTipo, TColetaTipo, FCd_Coleta_Tipo_Classificacao, FDescricao,
                    FQtd_Registro)

struct TListaColetaTipo {
    std::vector<TColetaTipo> FListaColetaTipo;

    bool operator==(const TListaColetaTipo&) const = default;
};
DERO_TRANSFER_CLASS(utColetaTipo, TListaColetaTipo, FListaColetaTipo)

// The list in its JSON envelope; no list gives "null".
std::string ColetaTipoToJSON(const TListaColetaTipo& list);
std::string ColetaTipoToJSON(const std::optional<TListaColetaTipo>& list);

}  // namespace dero::transfer
