/*
 * Registers the catalogue lists on one method table, each through the binder defined in its own
 * file.
 */
#include "methods/catalogue/catalogue_lists.hpp"

namespace dero::methods::catalogue {

void bind_catalogue_methods(server::rpc::MethodTable& table) {
    bind_produto(table);
    bind_grupo_produto(table);
    bind_estoque(table);
    bind_codigo_barra(table);
    bind_imagem_produto(table);
    bind_tabela_preco(table);
    bind_contrato_produto(table);
    bind_escalonado(table);
}

}  // namespace dero::methods::catalogue
