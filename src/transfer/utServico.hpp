#pragma once

// utServico: carries services with their index (group) and price.
// Sent by GetJSONListaServico.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TServico {
    std::string FCd_Indice;
    std::string FDs_Indice;
    std::string FCd_Servico;
    std::string FDs_Servico;
    std::string FValor;
    std::string FQtd_Registro;

    bool operator==(const TServico&) const = default;
};
DERO_TRANSFER_CLASS(utServico, TServico, FCd_Indice, FDs_Indice, FCd_Servico, FDs_Servico, FValor,
                    FQtd_Registro)

struct TListaServico {
    std::vector<TServico> FListaServico;

    bool operator==(const TListaServico&) const = default;
};
DERO_TRANSFER_CLASS(utServico, TListaServico, FListaServico)

// The list in its JSON envelope; no list gives "null".
std::string ServicoToJSON(const TListaServico& list);
std::string ServicoToJSON(const std::optional<TListaServico>& list);

}  // namespace dero::transfer
