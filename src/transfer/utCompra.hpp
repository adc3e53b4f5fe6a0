#pragma once

// utCompra: carries purchase requests with their lines (upload).
// Received by SincronizarCompra.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TItensCompra {
    std::string FCd_Produto;
    std::string FQtd_Solicitada;
    std::string FCd_Estoque;

    bool operator==(const TItensCompra&) const = default;
};
DERO_TRANSFER_CLASS(utCompra, TItensCompra, FCd_Produto, FQtd_Solicitada, FCd_Estoque)

struct TCompra {
    std::string FData;
    std::string FCd_Operador;
    std::string FObservacao;
    std::vector<TItensCompra> FItensCompra;

    bool operator==(const TCompra&) const = default;
};
DERO_TRANSFER_CLASS(utCompra, TCompra, FData, FCd_Operador, FObservacao, FItensCompra)

struct TListaCompra {
    std::vector<TCompra> FListaCompra;

    bool operator==(const TListaCompra&) const = default;
};
DERO_TRANSFER_CLASS(utCompra, TListaCompra, FListaCompra)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaCompra>(value)).
std::optional<TListaCompra> JSONToCompra(std::string_view text, const ReadOptions& options = {});

}  // namespace dero::transfer
