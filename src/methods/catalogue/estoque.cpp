// GetListaEstoque: the stock of an operator's catalogue at its stock location.

#include <string>

#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/catalogue/operator_catalogue.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::catalogue {

namespace {

using shared::ListDeclaration;
using transfer::TEstoque;

// Product names repeat; the product code keeps consecutive windows apart.
const ListDeclaration<TEstoque> kEstoque{
    .inner = std::string("SELECT P.CD_PRODUTO, GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE") +
             kCatalogueTables + " ORDER BY P.NO_PRODUTO, P.CD_PRODUTO",
    .filter = " WHERE X.CD_PRODUTO IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TEstoque::FCd_Produto}, {"QTD_ESTOQUE", &TEstoque::FQuantidade}},
    .count_field = &TEstoque::FQtd_Registro,
    .total_line = "Preparando para receber estoque. Total: ",
    .row_line = shared::row_line("Obtendo estoque do produto: ", "CD_PRODUTO"),
    .closing_line = "Atualização de estoque - Processo Finalizado.",
};

}  // namespace

// The first string is ignored and the operator code is checked and bound as :CD_OPERADOR. Because
// kSentToMobile is not added, products that are not sent to mobile still get stock rows, and
// GREATEST turns a stock of -3 into 0.
std::optional<transfer::TListaEstoque> GetListaEstoque(ServerModule& module, std::string_view,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int32_t vInicio,
                                                       std::int32_t vFim) {
    return shared::list_of(&transfer::TListaEstoque::FListaEstoque, module, kEstoque,
                           operator_binds(vCd_Operador), shared::Page::of(vTipo, vInicio, vFim));
}

// Registers the list as "Estoque" with the same declaration.
void bind_estoque(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaEstoque>(table, "Estoque", kEstoque);
}

}  // namespace dero::methods::catalogue
