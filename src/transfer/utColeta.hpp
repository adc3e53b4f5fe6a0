#pragma once

// utColeta: carries waste collections still to be checked.
// Sent by GetJSONListaColeta.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TColeta {
    std::string FCd_Coleta;
    std::string FCd_Cliente;
    std::string FNo_Cliente;
    std::string FNo_Empresa;
    std::string FStatus;
    std::string FConfere_Peso_Nota;
    std::string FQtd_Registro;

    bool operator==(const TColeta&) const = default;
};
DERO_TRANSFER_CLASS(utColeta, TColeta, FCd_Coleta, FCd_Cliente, FNo_Cliente, FNo_Empresa, FStatus,
                    FConfere_Peso_Nota, FQtd_Registro)

struct TListaColeta {
    std::vector<TColeta> FListaColeta;

    bool operator==(const TListaColeta&) const = default;
};
DERO_TRANSFER_CLASS(utColeta, TListaColeta, FListaColeta)

// The list in its JSON envelope; no list gives "null".
std::string ColetaToJSON(const TListaColeta& list);
std::string ColetaToJSON(const std::optional<TListaColeta>& list);

}  // namespace dero::transfer
