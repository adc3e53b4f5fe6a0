#pragma once

// utDinamico: carries whether the two free fields of a sale are mandatory, their labels, and the
// page size for product lists. Sent by GetJSONListaDinamico.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TDinamico {
    std::string FAo_Obriga;
    std::string FDinamico1;
    std::string FDinamico2;
    std::string FQtd_Paginacao_Produto;

    bool operator==(const TDinamico&) const = default;
};
DERO_TRANSFER_CLASS(utDinamico, TDinamico, FAo_Obriga, FDinamico1, FDinamico2,
                    FQtd_Paginacao_Produto)

struct TListaDinamico {
    std::vector<TDinamico> FListaDinamico;

    bool operator==(const TListaDinamico&) const = default;
};
DERO_TRANSFER_CLASS(utDinamico, TListaDinamico, FListaDinamico)

// The list in its JSON envelope; no list gives "null".
std::string DinamicoToJSON(const TListaDinamico& list);
std::string DinamicoToJSON(const std::optional<TListaDinamico>& list);

}  // namespace dero::transfer
