#pragma once

// utLancamento: carries restaurant orders per tab or table with items and complements (upload).
// Received by SincronizarLancamento.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TItensLancamentoComplemento {
    std::string FCd_Produto_Complemento;

    bool operator==(const TItensLancamentoComplemento&) const = default;
};
DERO_TRANSFER_CLASS(utLancamento, TItensLancamentoComplemento, FCd_Produto_Complemento)

struct TItensLancamento {
    std::string FCd_Produto;
    std::string FQtd_Produto;
    std::string FCd_Local_Rest;
    std::string FCd_Operador;
    std::string FObservacao;
    std::string FAo_Cortesia;
    std::string FCd_Operador_Cortesia;
    std::vector<TItensLancamentoComplemento> FItensLancamentoComplemento;

    bool operator==(const TItensLancamento&) const = default;
};
DERO_TRANSFER_CLASS(utLancamento, TItensLancamento, FCd_Produto, FQtd_Produto, FCd_Local_Rest,
                    FCd_Operador, FObservacao, FAo_Cortesia, FCd_Operador_Cortesia,
                    FItensLancamentoComplemento)

struct TLancamento {
    std::string FCd_Cliente;
    std::string FCd_Comanda;
    std::string FCd_Local_Rest;
    std::vector<TItensLancamento> FItensLancamento;

    bool operator==(const TLancamento&) const = default;
};
DERO_TRANSFER_CLASS(utLancamento, TLancamento, FCd_Cliente, FCd_Comanda, FCd_Local_Rest,
                    FItensLancamento)

struct TListaLancamento {
    std::vector<TLancamento> FListaLancamento;

    bool operator==(const TListaLancamento&) const = default;
};
DERO_TRANSFER_CLASS(utLancamento, TListaLancamento, FListaLancamento)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaLancamento>(value)).
std::optional<TListaLancamento> JSONToLancamento(std::string_view text,
                                                 const ReadOptions& options = {});

}  // namespace dero::transfer
