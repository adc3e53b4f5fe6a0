#pragma once

// utGrupo_Produto: carries product groups.
// Sent by GetJSONListaGrupo_Produto, GetJSONListaGrupo_Restaurante.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TGrupo_Produto {
    std::string FCd_Grupo;
    std::string FNo_Grupo;
    std::string FImagem;
    std::string FQtd_Registro;

    bool operator==(const TGrupo_Produto&) const = default;
};
DERO_TRANSFER_CLASS(utGrupo_Produto, TGrupo_Produto, FCd_Grupo, FNo_Grupo, FImagem, FQtd_Registro)

struct TListaGrupo_Produto {
    std::vector<TGrupo_Produto> FListaGrupo_Produto;

    bool operator==(const TListaGrupo_Produto&) const = default;
};
DERO_TRANSFER_CLASS(utGrupo_Produto, TListaGrupo_Produto, FListaGrupo_Produto)

// The list in its JSON envelope; no list gives "null".
std::string Grupo_ProdutoToJSON(const TListaGrupo_Produto& list);
std::string Grupo_ProdutoToJSON(const std::optional<TListaGrupo_Produto>& list);

}  // namespace dero::transfer
