#pragma once

// utModulo: carries, for every operator and mobile module, whether the operator may use the module
// ("S" or "N"). Sent by GetJSONListaModulo.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TModulo {
    std::string FCd_Modulo;
    std::string FDescricao;
    std::string FAcesso;
    std::string FCd_Operador;
    std::string FQtd_Registro;

    bool operator==(const TModulo&) const = default;
};
DERO_TRANSFER_CLASS(utModulo, TModulo, FCd_Modulo, FDescricao, FAcesso, FCd_Operador, FQtd_Registro)

struct TListaModulo {
    std::vector<TModulo> FListaModulo;

    bool operator==(const TListaModulo&) const = default;
};
DERO_TRANSFER_CLASS(utModulo, TListaModulo, FListaModulo)

// The list in its JSON envelope; no list gives "null".
std::string ModuloToJSON(const TListaModulo& list);
std::string ModuloToJSON(const std::optional<TListaModulo>& list);

}  // namespace dero::transfer
