#pragma once

// utContratoProduto: carries contract prices agreed with the operator's customers.
// Sent by GetJSONListaContratoProduto.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TContratoProduto {
    std::string FTipo_Item;
    std::string FNreg;
    std::string FCd_Produto;
    std::string FForma_Vl;
    std::string FValor;
    std::string FAlteraValor;
    std::string FCd_Cliente;
    std::string FQtd_Registro;
    std::string FTp_Contrato;

    bool operator==(const TContratoProduto&) const = default;
};
DERO_TRANSFER_CLASS(utContratoProduto, TContratoProduto, FTipo_Item, FNreg, FCd_Produto, FForma_Vl,
                    FValor, FAlteraValor, FCd_Cliente, FQtd_Registro, FTp_Contrato)

struct TListaContratoProduto {
    std::vector<TContratoProduto> FListaContratoProduto;

    bool operator==(const TListaContratoProduto&) const = default;
};
DERO_TRANSFER_CLASS(utContratoProduto, TListaContratoProduto, FListaContratoProduto)

// The list in its JSON envelope; no list gives "null".
std::string ContratoProdutoToJSON(const TListaContratoProduto& list);
std::string ContratoProdutoToJSON(const std::optional<TListaContratoProduto>& list);

}  // namespace dero::transfer
