#pragma once

// utColetaProdutoCliente: carries products of collections per customer.
// Sent by GetJSONListaColetaProdutoCliente.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TColetaProdutoCliente {
    std::string FCd_Produto;
    std::string FCd_Cliente;
    std::string FAo_Contrato;
    std::string FQtd_Registro;

    bool operator==(const TColetaProdutoCliente&) const = default;
};
DERO_TRANSFER_CLASS(utColetaProdutoCliente, TColetaProdutoCliente, FCd_Produto, FCd_Cliente,
                    FAo_Contrato, FQtd_Registro)

struct TListaColetaProdutoCliente {
    std::vector<TColetaProdutoCliente> FListaColetaProdutoCliente;

    bool operator==(const TListaColetaProdutoCliente&) const = default;
};
DERO_TRANSFER_CLASS(utColetaProdutoCliente, TListaColetaProdutoCliente, FListaColetaProdutoCliente)

// The list in its JSON envelope; no list gives "null".
std::string ColetaProdutoClienteToJSON(const TListaColetaProdutoCliente& list);
std::string ColetaProdutoClienteToJSON(const std::optional<TListaColetaProdutoCliente>& list);

}  // namespace dero::transfer
