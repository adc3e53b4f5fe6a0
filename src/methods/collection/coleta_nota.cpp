// GetListaColetaNota: the active notes a checker may attach to a recyclable item.

#include "methods/collection/collection.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::collection {

namespace {

using transfer::TColetaNota;

// SELECT * reads every column, but only the code and DESCRICAO are mapped. Rows come in the order
// of the first column, and the filter on DESCRICAO leaves out a note that has no description.
const shared::ListDeclaration<TColetaNota> kList{
    .inner = "SELECT * FROM COLETA_NOTA_CLASSIFICACAO WHERE ATIVO = 'S' ORDER BY 1",
    .filter = " WHERE X.DESCRICAO IS NOT NULL",
    .fields = {{"CD_COLETA_NOTA_CLASSIFICACAO", &TColetaNota::FCd_Coleta_Nota_Classificacao},
               {"DESCRICAO", &TColetaNota::FDescricao}},
    .count_field = &TColetaNota::FQtd_Registro,
    .total_line = "Preparando para receber notas da coleta. Total: ",
    .row_line = shared::row_line("Obtendo notas da coleta: ", "DESCRICAO"),
    .closing_line = "Coleta Nota - Processo Finalizado.",
};

}  // namespace

// Both leading strings are ignored and an empty bind set is passed, so every caller gets the same
// active notes; only vTipo, vInicio and vFim shape the page.
std::optional<transfer::TListaColetaNota> GetListaColetaNota(ServerModule& module, std::string_view,
                                                             std::string_view,
                                                             std::string_view vTipo,
                                                             std::int32_t vInicio,
                                                             std::int32_t vFim) {
    return shared::list_of(&transfer::TListaColetaNota::FListaColetaNota, module, kList, {},
                           shared::Page::of(vTipo, vInicio, vFim));
}

// Registers the list as "ColetaNota" with the same declaration.
void bind_coleta_nota(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaColetaNota>(table, "ColetaNota", kList);
}

}  // namespace dero::methods::collection
