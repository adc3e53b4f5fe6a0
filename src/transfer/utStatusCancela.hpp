#pragma once

// utStatusCancela: carries reasons for cancelling a sale.
// Sent by GetJSONListaStatusCancela.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TStatusCancela {
    std::string FCd_Motivo;
    std::string FDs_Motivo;
    std::string FQtd_Registro;

    bool operator==(const TStatusCancela&) const = default;
};
DERO_TRANSFER_CLASS(utStatusCancela, TStatusCancela, FCd_Motivo, FDs_Motivo, FQtd_Registro)

struct TListaStatusCancela {
    std::vector<TStatusCancela> FListaStatusCancela;

    bool operator==(const TListaStatusCancela&) const = default;
};
DERO_TRANSFER_CLASS(utStatusCancela, TListaStatusCancela, FListaStatusCancela)

// The list in its JSON envelope; no list gives "null".
std::string StatusCancelaToJSON(const TListaStatusCancela& list);
std::string StatusCancelaToJSON(const std::optional<TListaStatusCancela>& list);

}  // namespace dero::transfer
