#pragma once

// utColetaProduto: carries products of collections.
// Sent by GetJSONListaColetaProduto.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TColetaProduto {
    std::string FCd_Produto;
    std::string FNo_Produto;
    std::string FQtd_Registro;

    bool operator==(const TColetaProduto&) const = default;
};
DERO_TRANSFER_CLASS(utColetaProduto, TColetaProduto, FCd_Produto, FNo_Produto, FQtd_Registro)

struct TListaColetaProduto {
    std::vector<TColetaProduto> FListaColetaProduto;

    bool operator==(const TListaColetaProduto&) const = default;
};
DERO_TRANSFER_CLASS(utColetaProduto, TListaColetaProduto, FListaColetaProduto)

// The list in its JSON envelope; no list gives "null".
std::string ColetaProdutoToJSON(const TListaColetaProduto& list);
std::string ColetaProdutoToJSON(const std::optional<TListaColetaProduto>& list);

}  // namespace dero::transfer
