#pragma once

// utTabela_Preco: carries price tables the operator may apply.
// Sent by GetJSONListaTabela_Preco.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TTabela_Preco {
    std::string FAo_Vl_Custo;
    std::string FLucro_Produto;
    std::string FNreg_Itens;
    std::string FCd_Tabela;
    std::string FCd_Grupo;
    std::string FCd_Categoria;
    std::string FSupervisao;
    std::string FNivel_Aprovacao;
    std::string FCor;
    std::string FQtd_Registro;

    bool operator==(const TTabela_Preco&) const = default;
};
DERO_TRANSFER_CLASS(utTabela_Preco, TTabela_Preco, FAo_Vl_Custo, FLucro_Produto, FNreg_Itens,
                    FCd_Tabela, FCd_Grupo, FCd_Categoria, FSupervisao, FNivel_Aprovacao, FCor,
                    FQtd_Registro)

struct TListaTabela_Preco {
    std::vector<TTabela_Preco> FListaTabela_Preco;

    bool operator==(const TListaTabela_Preco&) const = default;
};
DERO_TRANSFER_CLASS(utTabela_Preco, TListaTabela_Preco, FListaTabela_Preco)

// The list in its JSON envelope; no list gives "null".
std::string Tabela_PrecoToJSON(const TListaTabela_Preco& list);
std::string Tabela_PrecoToJSON(const std::optional<TListaTabela_Preco>& list);

}  // namespace dero::transfer
