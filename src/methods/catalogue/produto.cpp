// GetListaProduto: the products an operator sells from the handheld.

#include <string>

#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/catalogue/operator_catalogue.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::catalogue {

namespace {

using shared::ListDeclaration;
using transfer::TProduto;

// Only active products that are sent to mobile appear, from groups granted to the operator and
// stocked at its location, ordered by code alone. VL_VENDA fills both FValor and FMenorValor, so
// the two start out equal. A null price or cost reads as 0, a null minimum quantity as 1, and
// negative stock as 0.
const ListDeclaration<TProduto> kProdutos{
    .inner = std::string("SELECT P.CD_PRODUTO, P.CD_PRODUTO_ORIGINAL, P.CODIGO_BARRA, P.NO_PRODUTO,"
                         "       NVL(P.VL_VENDA,0) VL_VENDA, M.CD_GRUPO, G.DS_GRUPO,"
                         "       NVL(P.QTD_MINIMA,1) QTD_MINIMA, P.AO_MULTIPLO_VENDA_MINIMA,"
                         "       GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE, NVL(P.VL_CUSTO,0) VL_CUSTO,"
                         "       E.CD_ESTOQUE, P.DINAMICO1, P.DINAMICO2, P.DINAMICO3, P.DINAMICO4,"
                         "       P.DINAMICO5, P.DINAMICO6, P.DINAMICO7, P.DINAMICO8,"
                         "       P.CD_PLANO_CONTAS_PRODUTO, P.OBRIGA_OBSERVACAO_VENDA_MOBILE,"
                         "       P.CD_PRODUTO_ADICIONAL") +
             kCatalogueTables + kSentToMobile + " ORDER BY P.CD_PRODUTO",
    .filter = " WHERE X.CD_PRODUTO IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TProduto::FCd_Produto},
               {"CD_PRODUTO_ORIGINAL", &TProduto::FCd_Original},
               {"CODIGO_BARRA", &TProduto::FCd_Barra},
               {"NO_PRODUTO", &TProduto::FNo_Produto},
               {"VL_VENDA", &TProduto::FValor},
               {"VL_VENDA", &TProduto::FMenorValor},
               {"CD_GRUPO", &TProduto::FCd_Grupo},
               {"QTD_MINIMA", &TProduto::FQtd_Minima},
               {"AO_MULTIPLO_VENDA_MINIMA", &TProduto::FAo_Multiplo_Venda_Minima},
               {"QTD_ESTOQUE", &TProduto::FQtd_Estoque},
               {"VL_CUSTO", &TProduto::FVl_Custo},
               {"CD_ESTOQUE", &TProduto::FCd_Estoque},
               {"DINAMICO1", &TProduto::FDinamico1},
               {"DINAMICO2", &TProduto::FDinamico2},
               {"DINAMICO3", &TProduto::FDinamico3},
               {"DINAMICO4", &TProduto::FDinamico4},
               {"DINAMICO5", &TProduto::FDinamico5},
               {"DINAMICO6", &TProduto::FDinamico6},
               {"DINAMICO7", &TProduto::FDinamico7},
               {"DINAMICO8", &TProduto::FDinamico8},
               {"CD_PLANO_CONTAS_PRODUTO", &TProduto::FCd_Plano_Contas_Produto},
               {"OBRIGA_OBSERVACAO_VENDA_MOBILE", &TProduto::FObriga_Observacao_Venda_Mobile},
               {"CD_PRODUTO_ADICIONAL", &TProduto::FCd_Adicional}},
    .count_field = &TProduto::FQtd_Registro,
    .total_line = "Preparando para receber produtos. Total: ",
    .row_line = shared::row_line("Obtendo Produto: ", "NO_PRODUTO"),
    .closing_line = "Produto - Processo Finalizado.",
    .dashes = shared::kLongDashes,
};

}  // namespace

// The first string is ignored; operator_binds rejects a code that is not a number before the
// statement runs, and vTipo, vInicio and vFim choose the page.
std::optional<transfer::TListaProduto> GetListaProduto(ServerModule& module, std::string_view,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int32_t vInicio,
                                                       std::int32_t vFim) {
    return shared::list_of(&transfer::TListaProduto::FListaProduto, module, kProdutos,
                           operator_binds(vCd_Operador), shared::Page::of(vTipo, vInicio, vFim));
}

// Registers the list as "Produto" with the same declaration.
void bind_produto(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaProduto>(table, "Produto", kProdutos);
}

}  // namespace dero::methods::catalogue
