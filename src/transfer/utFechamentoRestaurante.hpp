#pragma once

// utFechamentoRestaurante: carries requests to close tabs or tables (upload).
// Received by SincronizarFechamentoRestaurante.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TItensFechamentoRestaurante {
    std::string FCodigo;

    bool operator==(const TItensFechamentoRestaurante&) const = default;
};
DERO_TRANSFER_CLASS(utFechamentoRestaurante, TItensFechamentoRestaurante, FCodigo)

struct TFechamentoRestaurante {
    std::string FAo_Cobra_Taxa;
    std::string FAo_Cobra_Couvert;
    std::string FQtd_Pessoa;
    std::vector<TItensFechamentoRestaurante> FItensFechamentoRestaurante;

    bool operator==(const TFechamentoRestaurante&) const = default;
};
DERO_TRANSFER_CLASS(utFechamentoRestaurante, TFechamentoRestaurante, FAo_Cobra_Taxa,
                    FAo_Cobra_Couvert, FQtd_Pessoa, FItensFechamentoRestaurante)

struct TListaFechamentoRestaurante {
    std::vector<TFechamentoRestaurante> FListaFechamentoRestaurante;

    bool operator==(const TListaFechamentoRestaurante&) const = default;
};
DERO_TRANSFER_CLASS(utFechamentoRestaurante, TListaFechamentoRestaurante,
                    FListaFechamentoRestaurante)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaFechamentoRestaurante>(value)).
std::optional<TListaFechamentoRestaurante> JSONToFechamentoRestaurante(
    std::string_view text, const ReadOptions& options = {});

}  // namespace dero::transfer
