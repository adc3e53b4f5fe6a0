/*
 * Declares the product records sent to the device: a list whose single member is a vector of
 * products. Each product is a flat record of 25 strings, so prices, costs, stock and minimum
 * quantities travel as text. Both structs have a defaulted memberwise == and are listed with
 * DERO_TRANSFER_CLASS; ProdutoToJSON writes a list, plain or optional.
 */
#pragma once

// utProduto: carries products the operator may sell, with price and stock data.
// Sent by GetJSONListaProduto, GetJSONListaProduto_Restaurante.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TProduto {
    std::string FCd_Produto;
    std::string FCd_Original;
    std::string FCd_Barra;
    std::string FNo_Produto;
    std::string FValor;
    std::string FMenorValor;
    std::string FCd_Grupo;
    std::string FImagem;
    std::string FQtd_Minima;
    std::string FAo_Multiplo_Venda_Minima;
    std::string FQtd_Estoque;
    std::string FVl_Custo;
    std::string FQtd_Registro;
    std::string FCd_Estoque;
    // FDinamico1 to FDinamico8 are eight generic slots with no fixed meaning in this code.
    std::string FDinamico1;
    std::string FDinamico2;
    std::string FDinamico3;
    std::string FDinamico4;
    std::string FDinamico5;
    std::string FDinamico6;
    std::string FDinamico7;
    std::string FDinamico8;
    std::string FCd_Plano_Contas_Produto;
    std::string FObriga_Observacao_Venda_Mobile;
    std::string FCd_Adicional;

    bool operator==(const TProduto&) const = default;
};
// Lists all 25 members in declaration order.
DERO_TRANSFER_CLASS(utProduto, TProduto, FCd_Produto, FCd_Original, FCd_Barra, FNo_Produto, FValor,
                    FMenorValor, FCd_Grupo, FImagem, FQtd_Minima, FAo_Multiplo_Venda_Minima,
                    FQtd_Estoque, FVl_Custo, FQtd_Registro, FCd_Estoque, FDinamico1, FDinamico2,
                    FDinamico3, FDinamico4, FDinamico5, FDinamico6, FDinamico7, FDinamico8,
                    FCd_Plano_Contas_Produto, FObriga_Observacao_Venda_Mobile, FCd_Adicional)

struct TListaProduto {
    std::vector<TProduto> FListaProduto;

    bool operator==(const TListaProduto&) const = default;
};
DERO_TRANSFER_CLASS(utProduto, TListaProduto, FListaProduto)

// The list in its JSON envelope; no list gives "null".
std::string ProdutoToJSON(const TListaProduto& list);
std::string ProdutoToJSON(const std::optional<TListaProduto>& list);

}  // namespace dero::transfer
