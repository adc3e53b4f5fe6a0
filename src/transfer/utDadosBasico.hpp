#pragma once

// utDadosBasico: carries the server's date and the end date of the sync window.
// Sent by GetJSONListaDadosBasico.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TDadosBasico {
    std::string FData;
    std::string FDataControle;

    bool operator==(const TDadosBasico&) const = default;
};
DERO_TRANSFER_CLASS(utDadosBasico, TDadosBasico, FData, FDataControle)

struct TListaDadosBasico {
    std::vector<TDadosBasico> FListaDadosBasico;

    bool operator==(const TListaDadosBasico&) const = default;
};
DERO_TRANSFER_CLASS(utDadosBasico, TListaDadosBasico, FListaDadosBasico)

// The list in its JSON envelope; no list gives "null".
std::string DadosBasicoToJSON(const TListaDadosBasico& list);
std::string DadosBasicoToJSON(const std::optional<TListaDadosBasico>& list);

}  // namespace dero::transfer
