// GetListaColetaProdutoCliente: the products collected per customer, with the contract flag, by
// product (then customer and flag, so that windows cut one order).

#include "methods/collection/collection.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::collection {

namespace {

using transfer::TColetaProdutoCliente;

// The filter drops rows without a product code. Each kept row fills the product code, the customer
// code and the contract flag (AO_CONTRATO into FAo_Contrato), each matched by column name.
const shared::ListDeclaration<TColetaProdutoCliente> kList{
    .inner = "SELECT * FROM V_COLETA_PRODUTO_CLIENTE ORDER BY 1, 2, 3",
    .filter = " WHERE X.CD_PRODUTO IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TColetaProdutoCliente::FCd_Produto},
               {"CD_CLIENTE", &TColetaProdutoCliente::FCd_Cliente},
               {"AO_CONTRATO", &TColetaProdutoCliente::FAo_Contrato}},
    .count_field = &TColetaProdutoCliente::FQtd_Registro,
    .total_line = "Preparando para receber produtos. Total: ",
    .row_line =
        [](const shared::Row& row) {
            // The progress line shows codes only: product 10 of customer 7 logs "Obtendo produto:
            // 10 - Cliente: 7".
            return "Obtendo produto: " + row.text("CD_PRODUTO") +
                   " - Cliente: " + row.text("CD_CLIENTE");
        },
    .closing_line = "Coleta Produto/ Cliente - Processo Finalizado.",
};

}  // namespace

// Only the window arguments are used. vData and vCd_Operador are ignored and no value is bound, so
// every crew receives the same rows.
std::optional<transfer::TListaColetaProdutoCliente> GetListaColetaProdutoCliente(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return shared::list_of(&transfer::TListaColetaProdutoCliente::FListaColetaProdutoCliente,
                           module, kList, {}, shared::Page::of(vTipo, vInicio, vFim));
}

void bind_coleta_produto_cliente(server::rpc::MethodTable& table) {
    // Publishes as ColetaProdutoCliente with the declaration the method reads.
    shared::bind_list<GetListaColetaProdutoCliente>(table, "ColetaProdutoCliente", kList);
}

}  // namespace dero::methods::collection
