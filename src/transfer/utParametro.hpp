#pragma once

// utParametro: carries key/value pairs of system parameters for a mobile module.
// Sent by GetJSONListaParametro.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TParametro {
    std::string FChave;
    std::string FValor;

    bool operator==(const TParametro&) const = default;
};
DERO_TRANSFER_CLASS(utParametro, TParametro, FChave, FValor)

struct TListaParametro {
    std::vector<TParametro> FListaParametro;

    bool operator==(const TListaParametro&) const = default;
};
DERO_TRANSFER_CLASS(utParametro, TListaParametro, FListaParametro)

// The list in its JSON envelope; no list gives "null".
std::string ParametroToJSON(const TListaParametro& list);
std::string ParametroToJSON(const std::optional<TListaParametro>& list);

}  // namespace dero::transfer
