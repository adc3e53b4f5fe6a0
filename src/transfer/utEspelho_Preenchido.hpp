#pragma once

// utEspelho_Preenchido: carries the check of stock entries: counted quantities and lots (upload).
// Received by SincronizarEspelho.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TItensEspelho_Lote {
    std::string FLote;
    std::string FQuantidade;
    std::string FDt_Validade;

    bool operator==(const TItensEspelho_Lote&) const = default;
};
DERO_TRANSFER_CLASS(utEspelho_Preenchido, TItensEspelho_Lote, FLote, FQuantidade, FDt_Validade)

struct TItensEspelho_Preenchido {
    std::string FNreg;
    std::string FQtd_Produto;
    std::string FCd_Produto;
    std::string FLote_Automatico;
    std::vector<TItensEspelho_Lote> FItensEspelho_Lote;

    bool operator==(const TItensEspelho_Preenchido&) const = default;
};
DERO_TRANSFER_CLASS(utEspelho_Preenchido, TItensEspelho_Preenchido, FNreg, FQtd_Produto,
                    FCd_Produto, FLote_Automatico, FItensEspelho_Lote)

struct TEspelho_Preenchido {
    std::string FNr_Entrada;
    std::string FData;
    std::vector<TItensEspelho_Preenchido> FItensEspelho_Preenchido;

    bool operator==(const TEspelho_Preenchido&) const = default;
};
DERO_TRANSFER_CLASS(utEspelho_Preenchido, TEspelho_Preenchido, FNr_Entrada, FData,
                    FItensEspelho_Preenchido)

struct TListaEspelho_Preenchido {
    std::vector<TEspelho_Preenchido> FListaEspelho_Preenchido;

    bool operator==(const TListaEspelho_Preenchido&) const = default;
};
DERO_TRANSFER_CLASS(utEspelho_Preenchido, TListaEspelho_Preenchido, FListaEspelho_Preenchido)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaEspelho_Preenchido>(value)).
std::optional<TListaEspelho_Preenchido> JSONToEspelho_Preenchido(std::string_view text,
                                                                 const ReadOptions& options = {});

}  // namespace dero::transfer
