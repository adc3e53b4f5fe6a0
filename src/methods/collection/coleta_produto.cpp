// GetListaColetaProduto: the products that can be collected, by code.

#include "methods/collection/collection.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::collection {

namespace {

using transfer::TColetaProduto;

// The declaration is shared by the method and its binding. Rows come from the view in product code
// order, the filter drops rows without a product code, and each kept row fills CD_PRODUTO and
// NO_PRODUTO by column name.
const shared::ListDeclaration<TColetaProduto> kList{
    .inner = "SELECT * FROM V_COLETA_PRODUTO ORDER BY 1",
    .filter = " WHERE X.CD_PRODUTO IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TColetaProduto::FCd_Produto},
               {"NO_PRODUTO", &TColetaProduto::FNo_Produto}},
    .count_field = &TColetaProduto::FQtd_Registro,
    .total_line = "Preparando para receber produtos de coleta. Total: ",
    .row_line = shared::row_line("Obtendo produto de coleta: ", "NO_PRODUTO"),
    .closing_line = "Coleta Produto - Processo Finalizado.",
};

}  // namespace

// vData and vCd_Operador are unnamed and ignored. The empty value set passed below binds nothing,
// so every caller gets the same rows and only the window differs.
std::optional<transfer::TListaColetaProduto> GetListaColetaProduto(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return shared::list_of(&transfer::TListaColetaProduto::FListaColetaProduto, module, kList, {},
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_coleta_produto(server::rpc::MethodTable& table) {
    // Publishes the list as ColetaProduto with the same declaration the method reads.
    shared::bind_list<GetListaColetaProduto>(table, "ColetaProduto", kList);
}

}  // namespace dero::methods::collection
