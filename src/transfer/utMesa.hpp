#pragma once

// utMesa: carries restaurant tables and other places.
// Sent by GetJSONListaMesa.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TMesa {
    std::string FCd_Local_Rest;
    std::string FDescricao;
    std::string FNr_Local_Rest;
    std::string FQtd_Registro;

    bool operator==(const TMesa&) const = default;
};
DERO_TRANSFER_CLASS(utMesa, TMesa, FCd_Local_Rest, FDescricao, FNr_Local_Rest, FQtd_Registro)

struct TListaMesa {
    std::vector<TMesa> FListaMesa;

    bool operator==(const TListaMesa&) const = default;
};
DERO_TRANSFER_CLASS(utMesa, TListaMesa, FListaMesa)

// The list in its JSON envelope; no list gives "null".
std::string MesaToJSON(const TListaMesa& list);
std::string MesaToJSON(const std::optional<TListaMesa>& list);

}  // namespace dero::transfer
