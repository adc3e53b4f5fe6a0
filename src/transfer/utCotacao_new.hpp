#pragma once

// utCotacao_new: carries open service-control quotations for the exit conference.
// Sent by GetJSONListaCotacao_new.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TCotacao_new {
    std::string FCd_Cotacao;
    std::string FData;
    std::string FCd_Cliente;
    std::string FRazao_Social;
    std::string FNome_Fantasia;
    std::string FObservacao;
    std::string FQtd_Registro;

    bool operator==(const TCotacao_new&) const = default;
};
DERO_TRANSFER_CLASS(utCotacao_new, TCotacao_new, FCd_Cotacao, FData, FCd_Cliente, FRazao_Social,
                    FNome_Fantasia, FObservacao, FQtd_Registro)

struct TListaCotacao_new {
    std::vector<TCotacao_new> FListaCotacao_new;

    bool operator==(const TListaCotacao_new&) const = default;
};
DERO_TRANSFER_CLASS(utCotacao_new, TListaCotacao_new, FListaCotacao_new)

// The list in its JSON envelope; no list gives "null".
std::string Cotacao_newToJSON(const TListaCotacao_new& list);
std::string Cotacao_newToJSON(const std::optional<TListaCotacao_new>& list);

}  // namespace dero::transfer
