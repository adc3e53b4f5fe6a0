/*
 * Declares the customer list as nested plain structs. TListaCliente holds TCliente entries, and
 * each TCliente owns lists of TEnderecoCliente and TContatoCliente. Every scalar member is a
 * std::string, so codes and quantities travel as text. ClienteToJSON writes the whole tree in the
 * JSON envelope.
 */
#pragma once

// utCliente: carries the operator's customers with their addresses and contacts.
// Sent by GetJSONListaCliente, GetJSONListaClienteLogistica.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TEnderecoCliente {
    std::string FCd_Endereco;
    std::string FCd_Cliente;
    std::string FDs_Endereco;
    std::string FBairro;
    std::string FCidade;
    std::string FCEP;
    std::string FEstado;
    std::string FPonto_Ref;
    std::string FTp_Endereco;
    std::string FDs_Tipo_Endereco;

    // Defaulted equality compares every member in declaration order, and nested vectors element by
    // element.
    bool operator==(const TEnderecoCliente&) const = default;
};
DERO_TRANSFER_CLASS(utCliente, TEnderecoCliente, FCd_Endereco, FCd_Cliente, FDs_Endereco, FBairro,
                    FCidade, FCEP, FEstado, FPonto_Ref, FTp_Endereco, FDs_Tipo_Endereco)

struct TContatoCliente {
    std::string FCd_Contato;
    std::string FCd_Cliente;
    std::string FNo_Contato;
    std::string FTelefone;
    std::string FRamal;
    std::string FEmail;

    bool operator==(const TContatoCliente&) const = default;
};
DERO_TRANSFER_CLASS(utCliente, TContatoCliente, FCd_Contato, FCd_Cliente, FNo_Contato, FTelefone,
                    FRamal, FEmail)

struct TCliente {
    std::string FCd_Cliente;
    std::string FCd_Categoria;
    std::string FDs_Categoria;
    std::string FNome_Cliente;
    std::string FApelido;
    std::string FCPF;
    std::string FTelefone;
    std::string FCelular;
    std::string FEmail;
    std::string FConsumidorFinal;
    std::string FTabela_Preco;
    std::string FQtd_Registro;
    std::string FLimite_Desconto;
    // An empty vector is written as null. Reading null or a missing member back leaves it empty,
    // so the empty case survives a round trip.
    std::vector<TEnderecoCliente> FEnderecoCliente;
    std::vector<TContatoCliente> FContatoCliente;

    bool operator==(const TCliente&) const = default;
};
DERO_TRANSFER_CLASS(utCliente, TCliente, FCd_Cliente, FCd_Categoria, FDs_Categoria, FNome_Cliente,
                    FApelido, FCPF, FTelefone, FCelular, FEmail, FConsumidorFinal, FTabela_Preco,
                    FQtd_Registro, FLimite_Desconto, FEnderecoCliente, FContatoCliente)

struct TListaCliente {
    // When written, the list takes id 1, and each TCliente with its nested entries takes the
    // consecutive ids after it.
    std::vector<TCliente> FListaCliente;

    bool operator==(const TListaCliente&) const = default;
};
DERO_TRANSFER_CLASS(utCliente, TListaCliente, FListaCliente)

// The list in its JSON envelope; no list gives "null".
std::string ClienteToJSON(const TListaCliente& list);
std::string ClienteToJSON(const std::optional<TListaCliente>& list);

}  // namespace dero::transfer
