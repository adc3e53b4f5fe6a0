/*
 * Declares the vehicle records sent to the device: a list whose single member is a vector of
 * four-string records. Each record is tied to a carrier by FCd_Transportadora. Both structs
 * compare memberwise and are listed with DERO_TRANSFER_CLASS for VeiculoTransportadoraToJSON.
 */
#pragma once

// utVeiculoTransportadora: carries the carriers' vehicles.
// Sent by GetJSONListaVeiculoTransportadora.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TVeiculoTransportadora {
    std::string FCd_Transportadora;
    std::string FNreg_Veiculo;
    std::string FDescricao;
    std::string FQtd_Registro;

    bool operator==(const TVeiculoTransportadora&) const = default;
};
// Lists all four members in declaration order.
DERO_TRANSFER_CLASS(utVeiculoTransportadora, TVeiculoTransportadora, FCd_Transportadora,
                    FNreg_Veiculo, FDescricao, FQtd_Registro)

struct TListaVeiculoTransportadora {
    std::vector<TVeiculoTransportadora> FListaVeiculoTransportadora;

    bool operator==(const TListaVeiculoTransportadora&) const = default;
};
DERO_TRANSFER_CLASS(utVeiculoTransportadora, TListaVeiculoTransportadora,
                    FListaVeiculoTransportadora)

// The list in its JSON envelope; no list gives "null".
std::string VeiculoTransportadoraToJSON(const TListaVeiculoTransportadora& list);
std::string VeiculoTransportadoraToJSON(const std::optional<TListaVeiculoTransportadora>& list);

}  // namespace dero::transfer
