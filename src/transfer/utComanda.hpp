#pragma once

// utComanda: carries open restaurant tabs.
// Sent by GetJSONListaComanda.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TComanda {
    std::string FCd_Comanda;
    std::string FNr_Comanda;
    std::string FQtd_Registro;

    bool operator==(const TComanda&) const = default;
};
DERO_TRANSFER_CLASS(utComanda, TComanda, FCd_Comanda, FNr_Comanda, FQtd_Registro)

struct TListaComanda {
    std::vector<TComanda> FListaComanda;

    bool operator==(const TListaComanda&) const = default;
};
DERO_TRANSFER_CLASS(utComanda, TListaComanda, FListaComanda)

// The list in its JSON envelope; no list gives "null".
std::string ComandaToJSON(const TListaComanda& list);
std::string ComandaToJSON(const std::optional<TListaComanda>& list);

}  // namespace dero::transfer
