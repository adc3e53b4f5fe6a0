#pragma once

// utImagem_Produto: carries one picture per product, as Base64 text.
// Sent by GetJSONListaImagemProduto_Restaurante, GetJSONListaImagem_Produto.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TImagem_Produto {
    std::string FCd_Produto;
    std::string FImagem;
    std::string FQtd_Imagem;
    std::string FLinha;

    bool operator==(const TImagem_Produto&) const = default;
};
DERO_TRANSFER_CLASS(utImagem_Produto, TImagem_Produto, FCd_Produto, FImagem, FQtd_Imagem, FLinha)

struct TListaImagem_Produto {
    std::vector<TImagem_Produto> FListaImagem_Produto;

    bool operator==(const TListaImagem_Produto&) const = default;
};
DERO_TRANSFER_CLASS(utImagem_Produto, TListaImagem_Produto, FListaImagem_Produto)

// The list in its JSON envelope; no list gives "null".
std::string Imagem_ProdutoToJSON(const TListaImagem_Produto& list);
std::string Imagem_ProdutoToJSON(const std::optional<TListaImagem_Produto>& list);

}  // namespace dero::transfer
