// GetListaColetaTipo: the active classification types of recyclable items.

#include "methods/collection/collection.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::collection {

namespace {

using transfer::TColetaTipo;

// Only active types (ATIVO = 'S') reach the inner query, in code order. The filter then drops any
// type without a description, so an active type with no DESCRICAO never reaches the handheld.
const shared::ListDeclaration<TColetaTipo> kList{
    .inner = "SELECT * FROM COLETA_TIPO_CLASSIFICACAO WHERE ATIVO = 'S' ORDER BY 1",
    .filter = " WHERE X.DESCRICAO IS NOT NULL",
    .fields = {{"CD_COLETA_TIPO_CLASSIFICACAO", &TColetaTipo::FCd_Coleta_Tipo_Classificacao},
               {"DESCRICAO", &TColetaTipo::FDescricao}},
    .count_field = &TColetaTipo::FQtd_Registro,
    .total_line = "Preparando para receber tipos de coleta. Total: ",
    .row_line = shared::row_line("Obtendo tipos de coleta: ", "DESCRICAO"),
    .closing_line = "Coleta Tipo - Processo Finalizado.",
};

}  // namespace

// The date and operator are ignored. vTipo, vInicio and vFim only choose the window built by
// Page::of.
std::optional<transfer::TListaColetaTipo> GetListaColetaTipo(ServerModule& module, std::string_view,
                                                             std::string_view,
                                                             std::string_view vTipo,
                                                             std::int32_t vInicio,
                                                             std::int32_t vFim) {
    // No value is bound, because the inner query has no parameters.
    return shared::list_of(&transfer::TListaColetaTipo::FListaColetaTipo, module, kList, {},
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_coleta_tipo(server::rpc::MethodTable& table) {
    // Publishes as ColetaTipo.
    shared::bind_list<GetListaColetaTipo>(table, "ColetaTipo", kList);
}

}  // namespace dero::methods::collection
