#pragma once

// utOperadorTecnica: carries the technicians.
// Sent by GetJSONListaOperadorTecnica.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TOperadorTecnica {
    std::string FCd_Operador;
    std::string FNo_Operador;
    std::string FQtd_Registro;

    bool operator==(const TOperadorTecnica&) const = default;
};
DERO_TRANSFER_CLASS(utOperadorTecnica, TOperadorTecnica, FCd_Operador, FNo_Operador, FQtd_Registro)

struct TListaOperadorTecnica {
    std::vector<TOperadorTecnica> FListaOperadorTecnica;

    bool operator==(const TListaOperadorTecnica&) const = default;
};
DERO_TRANSFER_CLASS(utOperadorTecnica, TListaOperadorTecnica, FListaOperadorTecnica)

// The list in its JSON envelope; no list gives "null".
std::string OperadorTecnicaToJSON(const TListaOperadorTecnica& list);
std::string OperadorTecnicaToJSON(const std::optional<TListaOperadorTecnica>& list);

}  // namespace dero::transfer
