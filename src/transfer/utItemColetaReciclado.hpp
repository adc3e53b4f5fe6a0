/*
 * Describes recyclable items of collections as a flat list of records whose values, weight
 * included, are all text. The records are registered with DERO_TRANSFER_CLASS under the
 * utItemColetaReciclado tag, and only the JSON writer pair is declared.
 */
#pragma once

// utItemColetaReciclado: carries recyclable items of collections.
// Sent by GetJSONListaItemColetaReciclado.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TItemColetaReciclado {
    std::string FCd_Item_Coleta_Reciclado;
    std::string FCd_Coleta;
    std::string FCd_Produto;
    std::string FNo_Produto;
    // FPeso is a string, so any numeric format is left to whoever fills or reads it; nothing here
    // checks it.
    std::string FPeso;
    std::string FDs_Unidade;
    std::string FStatus_Mobile;
    std::string FAo_Destruicao;
    std::string FQtd_Registro;

    // Defaulted equality compares all nine strings in declaration order.
    bool operator==(const TItemColetaReciclado&) const = default;
};
DERO_TRANSFER_CLASS(utItemColetaReciclado, TItemColetaReciclado, FCd_Item_Coleta_Reciclado,
                    FCd_Coleta, FCd_Produto, FNo_Produto, FPeso, FDs_Unidade, FStatus_Mobile,
                    FAo_Destruicao, FQtd_Registro)

struct TListaItemColetaReciclado {
    std::vector<TItemColetaReciclado> FListaItemColetaReciclado;

    bool operator==(const TListaItemColetaReciclado&) const = default;
};
DERO_TRANSFER_CLASS(utItemColetaReciclado, TListaItemColetaReciclado, FListaItemColetaReciclado)

// The list in its JSON envelope; no list gives "null".
std::string ItemColetaRecicladoToJSON(const TListaItemColetaReciclado& list);
std::string ItemColetaRecicladoToJSON(const std::optional<TListaItemColetaReciclado>& list);

}  // namespace dero::transfer
