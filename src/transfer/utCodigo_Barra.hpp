#pragma once

// utCodigo_Barra: carries bar codes of products with the quantity that one scan stands for.
// Sent by GetJSONListaCodigo_Barra.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TCodigo_Barra {
    std::string FCd_Produto;
    std::string FCd_Produto_Original;
    std::string FCodigo_Barra;
    std::string FQuantidade;
    std::string FQtd_Registro;

    bool operator==(const TCodigo_Barra&) const = default;
};
DERO_TRANSFER_CLASS(utCodigo_Barra, TCodigo_Barra, FCd_Produto, FCd_Produto_Original, FCodigo_Barra,
                    FQuantidade, FQtd_Registro)

struct TListaCodigo_Barra {
    std::vector<TCodigo_Barra> FListaCodigo_Barra;

    bool operator==(const TListaCodigo_Barra&) const = default;
};
DERO_TRANSFER_CLASS(utCodigo_Barra, TListaCodigo_Barra, FListaCodigo_Barra)

// The list in its JSON envelope; no list gives "null".
std::string Codigo_BarraToJSON(const TListaCodigo_Barra& list);
std::string Codigo_BarraToJSON(const std::optional<TListaCodigo_Barra>& list);

}  // namespace dero::transfer
