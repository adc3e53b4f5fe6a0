// GetListaCodigo_Barra: the bar codes a goods-receiving check may scan.

#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::catalogue {

namespace {

using shared::ListDeclaration;
using transfer::TCodigo_Barra;

// A product's own bar code counts one unit, a package's bar code its
// quantity, for every product with a line awaiting its check (QTD_ESPELHO
// -1) on an entry neither closed nor cancelled. The union has no order of
// its own: ordering by every column keeps consecutive windows apart.
const ListDeclaration<TCodigo_Barra> kCodigos{
    .inner =
        "SELECT P.CD_PRODUTO, P.CODIGO_BARRA, 1 QUANTIDADE"
        "  FROM PRODUTO P, ITENS_ENTRADA_ESTOQUE I, ENTRADA_ESTOQUE E"
        " WHERE I.NR_ENTRADA = E.NR_ENTRADA"
        "   AND E.AOENCERRAMENTO = 'N'"
        "   AND E.AO_CANCELADO = 'N'"
        "   AND I.QTD_ESPELHO = -1"
        "   AND I.CD_PRODUTO = P.CD_PRODUTO"
        "   AND P.CODIGO_BARRA IS NOT NULL"
        " UNION "
        "SELECT P.CD_PRODUTO, P.CODIGO_BARRA, P.QUANTIDADE"
        "  FROM EMBALAGEM_PRODUTO P, ITENS_ENTRADA_ESTOQUE I, ENTRADA_ESTOQUE E"
        " WHERE I.NR_ENTRADA = E.NR_ENTRADA"
        "   AND E.AOENCERRAMENTO = 'N'"
        "   AND E.AO_CANCELADO = 'N'"
        "   AND I.QTD_ESPELHO = -1"
        "   AND I.CD_PRODUTO = P.CD_PRODUTO"
        " ORDER BY 1, 2, 3",
    .filter = " WHERE X.CD_PRODUTO IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TCodigo_Barra::FCd_Produto},
               {"CODIGO_BARRA", &TCodigo_Barra::FCodigo_Barra},
               {"QUANTIDADE", &TCodigo_Barra::FQuantidade}},
    .count_field = &TCodigo_Barra::FQtd_Registro,
    .total_line = "Preparando para receber código de barra. Total: ",
    .row_line = shared::row_line("Obtendo código de barra: ", "CODIGO_BARRA"),
    .closing_line = "Código de barra - Processo Finalizado.",
};

}  // namespace

// The operator plays no part: every handheld checks the same entries.
std::optional<transfer::TListaCodigo_Barra> GetListaCodigo_Barra(ServerModule& module,
                                                                 std::string_view, std::string_view,
                                                                 std::string_view vTipo,
                                                                 std::int32_t vInicio,
                                                                 std::int32_t vFim) {
    return shared::list_of(&transfer::TListaCodigo_Barra::FListaCodigo_Barra, module, kCodigos, {},
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_codigo_barra(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaCodigo_Barra>(table, "Codigo_Barra", kCodigos);
}

}  // namespace dero::methods::catalogue
