#pragma once

// utProdutoComplemento: carries product complements with their prices.
// Sent by GetJSONListaProdutoComplemento.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TProdutoComplemento {
    std::string FCd_Produto_Complemento;
    std::string FCd_Produto;
    std::string FDescricao;
    std::string FValor;
    std::string FQtd_Registro;

    bool operator==(const TProdutoComplemento&) const = default;
};
DERO_TRANSFER_CLASS(utProdutoComplemento, TProdutoComplemento, FCd_Produto_Complemento, FCd_Produto,
                    FDescricao, FValor, FQtd_Registro)

struct TListaProdutoComplemento {
    std::vector<TProdutoComplemento> FListaProdutoComplemento;

    bool operator==(const TListaProdutoComplemento&) const = default;
};
DERO_TRANSFER_CLASS(utProdutoComplemento, TListaProdutoComplemento, FListaProdutoComplemento)

// The list in its JSON envelope; no list gives "null".
std::string ProdutoComplementoToJSON(const TListaProdutoComplemento& list);
std::string ProdutoComplementoToJSON(const std::optional<TListaProdutoComplemento>& list);

}  // namespace dero::transfer
