#pragma once

// utPagamento: carries payment forms and payment types the operator may offer, per customer
// (customer code filled) or in general (customer code empty). Sent by GetJSONListaPagamento.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TPagamento {
    std::string FCd_Cliente;
    std::string FCd_Forma_Pagto;
    std::string FDs_Forma_Pagto;
    std::string FAo_Operacao_Forma_Pagto;
    std::string FCd_Tipo_Pagto;
    std::string FDs_Tipo_Pagto;
    std::string FQtd_Registro;

    bool operator==(const TPagamento&) const = default;
};
DERO_TRANSFER_CLASS(utPagamento, TPagamento, FCd_Cliente, FCd_Forma_Pagto, FDs_Forma_Pagto,
                    FAo_Operacao_Forma_Pagto, FCd_Tipo_Pagto, FDs_Tipo_Pagto, FQtd_Registro)

struct TListaPagamento {
    std::vector<TPagamento> FListaPagamento;

    bool operator==(const TListaPagamento&) const = default;
};
DERO_TRANSFER_CLASS(utPagamento, TListaPagamento, FListaPagamento)

// The list in its JSON envelope; no list gives "null".
std::string PagamentoToJSON(const TListaPagamento& list);
std::string PagamentoToJSON(const std::optional<TListaPagamento>& list);

}  // namespace dero::transfer
