/*
 * Describes residue items of collections as a flat list of text-only records. The records are
 * registered with DERO_TRANSFER_CLASS under the utItemColetaResiduo tag, and only the JSON writer
 * pair is declared for them.
 */
#pragma once

// utItemColetaResiduo: carries residue items of collections.
// Sent by GetJSONListaItemColetaResiduo.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TItemColetaResiduo {
    std::string FCd_Item_Coleta_Residuo;
    std::string FCd_Coleta;
    std::string FCd_Residuo;
    std::string FPeso;
    std::string FDescricao;
    std::string FStatus_Mobile;
    std::string FQtd_Registro;

    bool operator==(const TItemColetaResiduo&) const = default;
};
// Names all seven members; a member added to the struct but left out of this list is not part of
// the registration.
DERO_TRANSFER_CLASS(utItemColetaResiduo, TItemColetaResiduo, FCd_Item_Coleta_Residuo, FCd_Coleta,
                    FCd_Residuo, FPeso, FDescricao, FStatus_Mobile, FQtd_Registro)

struct TListaItemColetaResiduo {
    std::vector<TItemColetaResiduo> FListaItemColetaResiduo;

    bool operator==(const TListaItemColetaResiduo&) const = default;
};
DERO_TRANSFER_CLASS(utItemColetaResiduo, TListaItemColetaResiduo, FListaItemColetaResiduo)

// The list in its JSON envelope; no list gives "null".
std::string ItemColetaResiduoToJSON(const TListaItemColetaResiduo& list);
std::string ItemColetaResiduoToJSON(const std::optional<TListaItemColetaResiduo>& list);

}  // namespace dero::transfer
