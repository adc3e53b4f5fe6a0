#pragma once

// utSincronizaConfSaida: carries the exit conference of quotation lines with the serial numbers
// that leave (upload). Received by SincronizarCotacao_new.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TSincronizaConfSaidaNumeros {
    std::string FCd_Numero_serie;

    bool operator==(const TSincronizaConfSaidaNumeros&) const = default;
};
DERO_TRANSFER_CLASS(utSincronizaConfSaida, TSincronizaConfSaidaNumeros, FCd_Numero_serie)

struct TSincronizaConfSaidaProduto {
    std::string FNreg;
    std::string FSequencia;
    std::string FCd_Produto;
    std::string FPeso;
    std::vector<TSincronizaConfSaidaNumeros> FNumerosSerie;

    bool operator==(const TSincronizaConfSaidaProduto&) const = default;
};
DERO_TRANSFER_CLASS(utSincronizaConfSaida, TSincronizaConfSaidaProduto, FNreg, FSequencia,
                    FCd_Produto, FPeso, FNumerosSerie)

struct TSincronizaConfSaidaCotacao {
    std::string FCd_Cotacao;
    std::string FCd_Operador;
    std::vector<TSincronizaConfSaidaProduto> FItensCotacao;

    bool operator==(const TSincronizaConfSaidaCotacao&) const = default;
};
DERO_TRANSFER_CLASS(utSincronizaConfSaida, TSincronizaConfSaidaCotacao, FCd_Cotacao, FCd_Operador,
                    FItensCotacao)

struct TListaSincronizaConfSaida {
    std::vector<TSincronizaConfSaidaCotacao> FListaSincronizaConfSaida;

    bool operator==(const TListaSincronizaConfSaida&) const = default;
};
DERO_TRANSFER_CLASS(utSincronizaConfSaida, TListaSincronizaConfSaida, FListaSincronizaConfSaida)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaSincronizaConfSaida>(value)).
std::optional<TListaSincronizaConfSaida> JSONToSincronizaConfSaida(std::string_view text,
                                                                   const ReadOptions& options = {});

}  // namespace dero::transfer
