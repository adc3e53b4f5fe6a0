/*
 * Declares the records of orders read from the device: a list of orders, each order holding a
 * vector of product lines and a vector of service lines. Every scalar, including quantities,
 * prices and totals, is a std::string, so no number is parsed or checked in these types. Each
 * struct has a defaulted memberwise == and is listed with DERO_TRANSFER_CLASS. Only a reader,
 * JSONToPedido, is declared for these types.
 */
#pragma once

// utPedido: carries orders, quotations or budgets entered on the device, with product and service
// lines (upload). Received by SincronizarPedido.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

// One product line of an order; FCd_Venda appears on the order and on both kinds of line.
struct TItensPedido {
    std::string FCd_Venda;
    std::string FCd_Produto;
    std::string FQtd_Produto;
    std::string FVl_Unitario;
    std::string FNreg_Escalonado;
    std::string FCd_Contrato;
    std::string FObservacao;
    std::string FVl_Unitario_Escalonado;
    std::string FTp_Contrato;

    bool operator==(const TItensPedido&) const = default;
};
DERO_TRANSFER_CLASS(utPedido, TItensPedido, FCd_Venda, FCd_Produto, FQtd_Produto, FVl_Unitario,
                    FNreg_Escalonado, FCd_Contrato, FObservacao, FVl_Unitario_Escalonado,
                    FTp_Contrato)

struct TItensPedidoServico {
    // Service lines share the FCd_Venda field name but, unlike product lines, have no scaled price
    // fields.
    std::string FCd_Venda;
    std::string FCd_Servico;
    std::string FQtd_Servico;
    std::string FVl_Unitario;
    std::string FCd_Contrato;
    std::string FObservacao;
    std::string FTp_Contrato;

    bool operator==(const TItensPedidoServico&) const = default;
};
DERO_TRANSFER_CLASS(utPedido, TItensPedidoServico, FCd_Venda, FCd_Servico, FQtd_Servico,
                    FVl_Unitario, FCd_Contrato, FObservacao, FTp_Contrato)

struct TPedido {
    std::string FCd_Venda;
    std::string FCd_Cliente;
    std::string FData;
    std::string FCd_Operador;
    std::string FCd_Forma_Pagto;
    std::string FCd_Tipo_Pagto;
    // The total travels as text; nothing here checks it against the sum of the lines.
    std::string FVl_Total;
    std::string FDinamico_Cliente;
    std::string FDinamico1;
    std::string FDinamico2;
    std::string FObservacao;
    std::string FCd_Estoque;
    std::string FTipo_Pedido;
    std::string FCodigo_Gestao;
    std::string FStatus;
    std::string FEncerrarPedido;
    std::string FNr_Documento_Financeiro;
    // Product lines and service lines are kept in two separate vectors of different types.
    std::vector<TItensPedido> FItensPedido;
    std::vector<TItensPedidoServico> FItensPedidoServico;

    bool operator==(const TPedido&) const = default;
};
// Lists all 19 members, with the two line vectors last.
DERO_TRANSFER_CLASS(utPedido, TPedido, FCd_Venda, FCd_Cliente, FData, FCd_Operador, FCd_Forma_Pagto,
                    FCd_Tipo_Pagto, FVl_Total, FDinamico_Cliente, FDinamico1, FDinamico2,
                    FObservacao, FCd_Estoque, FTipo_Pedido, FCodigo_Gestao, FStatus,
                    FEncerrarPedido, FNr_Documento_Financeiro, FItensPedido, FItensPedidoServico)

struct TListaPedido {
    std::vector<TPedido> FListaPedido;

    bool operator==(const TListaPedido&) const = default;
};
DERO_TRANSFER_CLASS(utPedido, TListaPedido, FListaPedido)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaPedido>(value)).
std::optional<TListaPedido> JSONToPedido(std::string_view text, const ReadOptions& options = {});

}  // namespace dero::transfer
