/*
 * Declares a flat supplier record, the list struct holding a vector of them, and two JSON writers
 * for that list; a DERO_TRANSFER_CLASS call after each struct names its fields.
 */
#pragma once

// utFornecedor: carries suppliers named on deliveries.
// Sent by GetJSONListaFornecedorLogistica.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

// Contact and address fields, FCEP and FQtd_Registro alike, are all std::string and stay text
// here.
struct TFornecedor {
    std::string FCd_Fornecedor;
    std::string FDs_Fornecedor;
    std::string FEndereco;
    std::string FBairro;
    std::string FCEP;
    std::string FCidade;
    std::string FEstado;
    std::string FTelefone;
    std::string FCelular;
    std::string FQtd_Registro;

    bool operator==(const TFornecedor&) const = default;
};
DERO_TRANSFER_CLASS(utFornecedor, TFornecedor, FCd_Fornecedor, FDs_Fornecedor, FEndereco, FBairro,
                    FCEP, FCidade, FEstado, FTelefone, FCelular, FQtd_Registro)

struct TListaFornecedor {
    std::vector<TFornecedor> FListaFornecedor;

    // Equality is memberwise and order-sensitive over the vector.
    bool operator==(const TListaFornecedor&) const = default;
};
DERO_TRANSFER_CLASS(utFornecedor, TListaFornecedor, FListaFornecedor)

// The list in its JSON envelope; no list gives "null".
std::string FornecedorToJSON(const TListaFornecedor& list);
std::string FornecedorToJSON(const std::optional<TListaFornecedor>& list);

}  // namespace dero::transfer
