#pragma once

// utTransportadora: carries carriers with their mobile password and permission to designate
// deliveries. Sent by GetJSONListaTransportadora.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TTransportadora {
    std::string FCd_Transportadora;
    std::string FNo_Transportadora;
    std::string FNo_Abreviado;
    std::string FSenha;
    std::string FPermite_Designar;
    std::string FQtd_Registro;

    bool operator==(const TTransportadora&) const = default;
};
DERO_TRANSFER_CLASS(utTransportadora, TTransportadora, FCd_Transportadora, FNo_Transportadora,
                    FNo_Abreviado, FSenha, FPermite_Designar, FQtd_Registro)

struct TListaTransportadora {
    std::vector<TTransportadora> FListaTransportadora;

    bool operator==(const TListaTransportadora&) const = default;
};
DERO_TRANSFER_CLASS(utTransportadora, TListaTransportadora, FListaTransportadora)

// The list in its JSON envelope; no list gives "null".
std::string TransportadoraToJSON(const TListaTransportadora& list);
std::string TransportadoraToJSON(const std::optional<TListaTransportadora>& list);

}  // namespace dero::transfer
