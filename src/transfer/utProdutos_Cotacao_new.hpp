/*
 * Declares the quotation product lines sent to the device: a list whose single member is a vector
 * of flat eight-string records. Weight and quantity are text, and each record carries its own
 * FCd_Cotacao, so lines of several quotations can share one list. Both structs compare memberwise
 * and are listed with DERO_TRANSFER_CLASS for Produtos_Cotacao_newToJSON.
 */
#pragma once

// utProdutos_Cotacao_new: carries serial-controlled lines of those quotations.
// Sent by GetJSONListaProdutos_Cotacao_new.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TProdutos_Cotacao_new {
    std::string FCd_Cotacao;
    std::string FCd_Produto;
    std::string FNo_Produto;
    std::string FPeso;
    std::string FQuantidade;
    std::string FNreg;
    std::string FSequencia;
    std::string FQtd_Registro;

    bool operator==(const TProdutos_Cotacao_new&) const = default;
};
// Lists all eight members in declaration order.
DERO_TRANSFER_CLASS(utProdutos_Cotacao_new, TProdutos_Cotacao_new, FCd_Cotacao, FCd_Produto,
                    FNo_Produto, FPeso, FQuantidade, FNreg, FSequencia, FQtd_Registro)

struct TListaProdutos_Cotacao_new {
    std::vector<TProdutos_Cotacao_new> FListaProdutos_Cotacao_new;

    bool operator==(const TListaProdutos_Cotacao_new&) const = default;
};
DERO_TRANSFER_CLASS(utProdutos_Cotacao_new, TListaProdutos_Cotacao_new, FListaProdutos_Cotacao_new)

// The list in its JSON envelope; no list gives "null".
std::string Produtos_Cotacao_newToJSON(const TListaProdutos_Cotacao_new& list);
std::string Produtos_Cotacao_newToJSON(const std::optional<TListaProdutos_Cotacao_new>& list);

}  // namespace dero::transfer
