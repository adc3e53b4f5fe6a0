#pragma once

// utProduto_Semana: carries products offered on given weekdays.
// Sent by GetJSONListaProduto_Semana.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TProduto_Semana {
    std::string FCd_Produto;
    std::string FDia_Semana;
    std::string FQtd_Registro;

    bool operator==(const TProduto_Semana&) const = default;
};
DERO_TRANSFER_CLASS(utProduto_Semana, TProduto_Semana, FCd_Produto, FDia_Semana, FQtd_Registro)

struct TListaProduto_Semana {
    std::vector<TProduto_Semana> FListaProduto_Semana;

    bool operator==(const TListaProduto_Semana&) const = default;
};
DERO_TRANSFER_CLASS(utProduto_Semana, TListaProduto_Semana, FListaProduto_Semana)

// The list in its JSON envelope; no list gives "null".
std::string Produto_SemanaToJSON(const TListaProduto_Semana& list);
std::string Produto_SemanaToJSON(const std::optional<TListaProduto_Semana>& list);

}  // namespace dero::transfer
