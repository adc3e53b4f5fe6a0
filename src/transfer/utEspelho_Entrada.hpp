/*
 * Declares the download shape for stock-entry checks: a list of entries, each with header fields
 * and a vector of item lines, plus two JSON writers over the list. A DERO_TRANSFER_CLASS call
 * after each struct names its fields in declaration order. Every field is a std::string, including
 * flags and quantities.
 */
#pragma once

// utEspelho_Entrada: carries stock entries awaiting their check, with their lines.
// Sent by GetJSONListaEspelho_Entrada.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TItensEspelho_Entrada {
    std::string FCd_Produto;
    std::string FCd_Codigo_Barra;
    std::string FCd_Codigo_Original;
    std::string FNo_Produto;
    std::string FCd_Unidade;
    std::string FDs_Unidade;
    std::string FUtiliza_Lote;
    std::string FQuantidade;
    // The upload structs in utEspelho_Preenchido carry FNreg, FCd_Produto, FLote_Automatico and
    // FNr_Entrada under the same names.
    std::string FNreg;
    std::string FLote_Automatico;
    std::string FObriga_Vencimento;

    bool operator==(const TItensEspelho_Entrada&) const = default;
};
DERO_TRANSFER_CLASS(utEspelho_Entrada, TItensEspelho_Entrada, FCd_Produto, FCd_Codigo_Barra,
                    FCd_Codigo_Original, FNo_Produto, FCd_Unidade, FDs_Unidade, FUtiliza_Lote,
                    FQuantidade, FNreg, FLote_Automatico, FObriga_Vencimento)

struct TEspelho_Entrada {
    std::string FNr_Entrada;
    std::string FDt_Entrada;
    std::string FCd_Fornecedor;
    std::string FNo_Fornecedor;
    std::string FNr_Documento;
    std::string FQtd_Registro;
    std::vector<TItensEspelho_Entrada> FItensEspelho_Entrada;

    bool operator==(const TEspelho_Entrada&) const = default;
};
DERO_TRANSFER_CLASS(utEspelho_Entrada, TEspelho_Entrada, FNr_Entrada, FDt_Entrada, FCd_Fornecedor,
                    FNo_Fornecedor, FNr_Documento, FQtd_Registro, FItensEspelho_Entrada)

struct TListaEspelho_Entrada {
    std::vector<TEspelho_Entrada> FListaEspelho_Entrada;

    // Defaulted equality compares the entries and then their item lines member by member, in
    // order.
    bool operator==(const TListaEspelho_Entrada&) const = default;
};
DERO_TRANSFER_CLASS(utEspelho_Entrada, TListaEspelho_Entrada, FListaEspelho_Entrada)

// The list in its JSON envelope; no list gives "null".
std::string Espelho_EntradaToJSON(const TListaEspelho_Entrada& list);
std::string Espelho_EntradaToJSON(const std::optional<TListaEspelho_Entrada>& list);

}  // namespace dero::transfer
