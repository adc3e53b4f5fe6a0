/*
 * Serializes a product-image list, present or absent, by passing it unchanged to the shared
 * to_json writer.
 */
#include "transfer/utImagem_Produto.hpp"

#include "transfer/json_writer.hpp"

namespace dero::transfer {

std::string Imagem_ProdutoToJSON(const TListaImagem_Produto& list) {
    return to_json(list);
}
std::string Imagem_ProdutoToJSON(const std::optional<TListaImagem_Produto>& list) {
    return to_json(list);
}

}  // namespace dero::transfer
