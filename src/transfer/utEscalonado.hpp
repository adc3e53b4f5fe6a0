/*
 * Declares scaled-price records: a list of products, each carrying price steps, where each step
 * may in turn carry further steps of the same type. A DERO_TRANSFER_CLASS call after each struct
 * names its fields.
 */
#pragma once

// utEscalonado: carries quantity-scaled prices of products, with their steps.
// Sent by GetJSONListaEscalonado.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TEscalonadoItens {
    std::string FCd_Escalonado;
    std::string FQtd_Minima;
    std::string FQtd_Maxima;
    std::string FValor;
    // A vector of the enclosing type lets steps nest to any depth; std::vector accepts this
    // incomplete element type, and the defaulted equality recurses through every level.
    std::vector<TEscalonadoItens> FEscalonadoItens;

    bool operator==(const TEscalonadoItens&) const = default;
};
DERO_TRANSFER_CLASS(utEscalonado, TEscalonadoItens, FCd_Escalonado, FQtd_Minima, FQtd_Maxima,
                    FValor, FEscalonadoItens)

struct TEscalonado {
    std::string FCd_Produto;
    std::string FQtd_Registro;
    std::vector<TEscalonadoItens> FEscalonadoItens;

    bool operator==(const TEscalonado&) const = default;
};
DERO_TRANSFER_CLASS(utEscalonado, TEscalonado, FCd_Produto, FQtd_Registro, FEscalonadoItens)

struct TListaEscalonado {
    std::vector<TEscalonado> FListaEscalonado;

    bool operator==(const TListaEscalonado&) const = default;
};
DERO_TRANSFER_CLASS(utEscalonado, TListaEscalonado, FListaEscalonado)

// The list in its JSON envelope; no list gives "null".
std::string EscalonadoToJSON(const TListaEscalonado& list);
std::string EscalonadoToJSON(const std::optional<TListaEscalonado>& list);

}  // namespace dero::transfer
