// GetListaDinamico: the settings of the two free fields of a sale and the
// product page size of the handheld.

#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using transfer::TDinamico;

// Each column is a scalar subquery over DUAL, so the result is always one row and paging is
// unnecessary. Values arrive as F_VERIFICA_PARAMETRO returns them, and a missing parameter yields
// a null column rather than a missing row. No count field is declared, so no total is reported.
const shared::ListDeclaration<TDinamico> kDinamicos{
    .inner =
        " SELECT (SELECT F_VERIFICA_PARAMETRO('AO_OBRIGA_DINAMICO_VENDA') FROM DUAL) "
        "AO_OBRIGA,         (SELECT F_VERIFICA_PARAMETRO('NOME_CAMPO_DINAMICO_1_VENDAS') "
        "FROM DUAL) DINAMICO1,         (SELECT "
        "F_VERIFICA_PARAMETRO('NOME_CAMPO_DINAMICO_2_VENDAS') FROM DUAL) DINAMICO2,         "
        "(SELECT F_VERIFICA_PARAMETRO('QTD_PAGINACAO_PRODUTO_MOBILE') FROM DUAL) "
        "QTD_PAGINACAO_PRODUTO_MOBILE  FROM DUAL ",
    .paging = shared::Paging::None,
    .fields = {{"AO_OBRIGA", &TDinamico::FAo_Obriga},
               {"DINAMICO1", &TDinamico::FDinamico1},
               {"DINAMICO2", &TDinamico::FDinamico2},
               {"QTD_PAGINACAO_PRODUTO_MOBILE", &TDinamico::FQtd_Paginacao_Produto}},
    .row_line = shared::fixed_line("Obtendo campos dinâmicos para venda"),
    .closing_line = "Campos dinâmicos - Processo Finalizado.",
};

}  // namespace

std::optional<transfer::TListaDinamico> GetListaDinamico(ServerModule& module, std::string_view,
                                                         std::string_view) {
    // Both string arguments are unnamed and ignored; the list takes no binds and reads everything.
    return shared::list_of(&transfer::TListaDinamico::FListaDinamico, module, kDinamicos, {},
                           shared::Page::all());
}

void bind_dinamico(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaDinamico>(table, "Dinamico", kDinamicos);
}

}  // namespace dero::methods::lists
