/*
 * Declares a flat delivery-address record, a list struct wrapping a vector of those records, and
 * two JSON writers over that list; a DERO_TRANSFER_CLASS call after each struct names its fields
 * in order.
 */
#pragma once

// utEndereco_Logistica: carries delivery addresses.
// Sent by GetJSONListaEndereco_Logistica.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

// Every field is a std::string, so FCEP and FQtd_Registro are held as text rather than as numbers.
struct TEndereco_Logistica {
    std::string FCd_Endereco;
    std::string FDs_Endereco;
    std::string FBairro;
    std::string FCidade;
    std::string FCEP;
    std::string FEstado;
    std::string FPonto_Ref;
    std::string FTp_Endereco;
    std::string FDs_Tipo_Endereco;
    std::string FQtd_Registro;

    bool operator==(const TEndereco_Logistica&) const = default;
};
DERO_TRANSFER_CLASS(utEndereco_Logistica, TEndereco_Logistica, FCd_Endereco, FDs_Endereco, FBairro,
                    FCidade, FCEP, FEstado, FPonto_Ref, FTp_Endereco, FDs_Tipo_Endereco,
                    FQtd_Registro)

struct TListaEndereco_Logistica {
    std::vector<TEndereco_Logistica> FListaEndereco_Logistica;

    // Defaulted equality compares the vectors element by element, so the same records in a
    // different order compare unequal.
    bool operator==(const TListaEndereco_Logistica&) const = default;
};
DERO_TRANSFER_CLASS(utEndereco_Logistica, TListaEndereco_Logistica, FListaEndereco_Logistica)

// The list in its JSON envelope; no list gives "null".
std::string Endereco_LogisticaToJSON(const TListaEndereco_Logistica& list);
std::string Endereco_LogisticaToJSON(const std::optional<TListaEndereco_Logistica>& list);

}  // namespace dero::transfer
