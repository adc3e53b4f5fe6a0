#pragma once

// utEstoque: carries stock level per product.
// Sent by GetJSONListaEstoque.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TEstoque {
    std::string FCd_Produto;
    std::string FQuantidade;
    std::string FQtd_Registro;

    bool operator==(const TEstoque&) const = default;
};
DERO_TRANSFER_CLASS(utEstoque, TEstoque, FCd_Produto, FQuantidade, FQtd_Registro)

struct TListaEstoque {
    std::vector<TEstoque> FListaEstoque;

    bool operator==(const TListaEstoque&) const = default;
};
DERO_TRANSFER_CLASS(utEstoque, TListaEstoque, FListaEstoque)

// The list in its JSON envelope; no list gives "null".
std::string EstoqueToJSON(const TListaEstoque& list);
std::string EstoqueToJSON(const std::optional<TListaEstoque>& list);

}  // namespace dero::transfer
