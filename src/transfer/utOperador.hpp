#pragma once

// utOperador: carries the operators who may log in on a mobile device, with password, supervision
// and approval level, category, price table, main stock and flags. Sent by GetJSONListaOperador.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TOperador {
    std::string FCd_Operador;
    std::string FNo_Operador;
    std::string FSenha;
    std::string FSupervisao;
    std::string FNivel_Aprovacao;
    std::string FCd_Categoria;
    std::string FTabela_Preco;
    std::string FAo_Ambiental;
    std::string FCd_Estoque;
    std::string FAo_Libera_Rel_Comissao;
    std::string FQtd_Registro;
    std::string FAo_Ordem_Sequencial;

    bool operator==(const TOperador&) const = default;
};
DERO_TRANSFER_CLASS(utOperador, TOperador, FCd_Operador, FNo_Operador, FSenha, FSupervisao,
                    FNivel_Aprovacao, FCd_Categoria, FTabela_Preco, FAo_Ambiental, FCd_Estoque,
                    FAo_Libera_Rel_Comissao, FQtd_Registro, FAo_Ordem_Sequencial)

struct TListaOperador {
    std::vector<TOperador> FListaOperador;

    bool operator==(const TListaOperador&) const = default;
};
DERO_TRANSFER_CLASS(utOperador, TListaOperador, FListaOperador)

// The list in its JSON envelope; no list gives "null".
std::string OperadorToJSON(const TListaOperador& list);
std::string OperadorToJSON(const std::optional<TListaOperador>& list);

}  // namespace dero::transfer
