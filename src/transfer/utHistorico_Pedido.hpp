/*
 * Describes the document-history payload as plain structs: a list of documents, each owning its
 * lines, with every value kept as text, quantities, amounts and dates included. Each struct is
 * registered with DERO_TRANSFER_CLASS under the utHistorico_Pedido tag, and only the writer pair
 * is declared.
 */
#pragma once

// utHistorico_Pedido: carries recent back-office documents per customer, with their lines.
// Sent by GetJSONListaHistorico_Pedido.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct THistorico_Pedido_Itens {
    std::string FCd_Produto;
    std::string FNo_Produto;
    std::string FQuantidade;
    std::string FValor_Unitario;
    std::string FValor_Total;
    std::string FQtd_Devolucao;

    // Defaulted equality compares all six strings, so two lines are equal only when every field
    // matches exactly.
    bool operator==(const THistorico_Pedido_Itens&) const = default;
};
DERO_TRANSFER_CLASS(utHistorico_Pedido, THistorico_Pedido_Itens, FCd_Produto, FNo_Produto,
                    FQuantidade, FValor_Unitario, FValor_Total, FQtd_Devolucao)

struct THistorico_Pedido {
    std::string FTipo;
    std::string FCodigo;
    std::string FData;
    std::string FCd_Cliente;
    std::string FValor;
    std::string FStatus;
    std::string FHistorico;
    std::string FNota_Fiscal;
    std::string FCd_Logistica;
    std::string FVl_Devolucao;
    std::string FData_NF;
    std::string FNo_Transportadora;
    std::string FVl_Conferido;
    std::string FVl_Produto;
    std::string FQtd_Registro;
    // Each document owns its lines by value, and the defaulted equality below compares this vector
    // element by element, so the order of lines matters.
    std::vector<THistorico_Pedido_Itens> FHistorico_Pedido_Itens;

    bool operator==(const THistorico_Pedido&) const = default;
};
DERO_TRANSFER_CLASS(utHistorico_Pedido, THistorico_Pedido, FTipo, FCodigo, FData, FCd_Cliente,
                    FValor, FStatus, FHistorico, FNota_Fiscal, FCd_Logistica, FVl_Devolucao,
                    FData_NF, FNo_Transportadora, FVl_Conferido, FVl_Produto, FQtd_Registro,
                    FHistorico_Pedido_Itens)

struct TListaHistorico_Pedido {
    std::vector<THistorico_Pedido> FListaHistorico_Pedido;

    bool operator==(const TListaHistorico_Pedido&) const = default;
};
DERO_TRANSFER_CLASS(utHistorico_Pedido, TListaHistorico_Pedido, FListaHistorico_Pedido)

// The list in its JSON envelope; no list gives "null".
std::string Historico_PedidoToJSON(const TListaHistorico_Pedido& list);
std::string Historico_PedidoToJSON(const std::optional<TListaHistorico_Pedido>& list);

}  // namespace dero::transfer
