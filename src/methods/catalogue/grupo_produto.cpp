// GetListaGrupo_Produto: the product groups of an operator's catalogue.

#include <string>

#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/catalogue/operator_catalogue.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::catalogue {

namespace {

using shared::ListDeclaration;
using transfer::TGrupo_Produto;

// Group names repeat; the group code keeps consecutive windows apart.
const ListDeclaration<TGrupo_Produto> kGrupos{
    .inner = std::string("SELECT M.CD_GRUPO, G.DS_GRUPO") + kCatalogueTables +
             " GROUP BY M.CD_GRUPO, G.DS_GRUPO ORDER BY G.DS_GRUPO, M.CD_GRUPO",
    .filter = " WHERE X.CD_GRUPO IS NOT NULL",
    .fields = {{"CD_GRUPO", &TGrupo_Produto::FCd_Grupo}, {"DS_GRUPO", &TGrupo_Produto::FNo_Grupo}},
    .count_field = &TGrupo_Produto::FQtd_Registro,
    .total_line = "Preparando para receber grupo. Total: ",
    .row_line = shared::row_line("Obtendo grupo: ", "DS_GRUPO"),
    .closing_line = "Atualização de grupo de produto - Processo Finalizado.",
};

}  // namespace

// GROUP BY folds the catalogue's product rows into one per group: a group with twelve active
// products stocked at the operator's location gives a single row, while a group with none of them
// gives no row. The first string is ignored and the operator code is checked first.
std::optional<transfer::TListaGrupo_Produto> GetListaGrupo_Produto(
    ServerModule& module, std::string_view, std::string_view vCd_Operador, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return shared::list_of(&transfer::TListaGrupo_Produto::FListaGrupo_Produto, module, kGrupos,
                           operator_binds(vCd_Operador), shared::Page::of(vTipo, vInicio, vFim));
}

// Registers the list as "Grupo_Produto" with the same declaration.
void bind_grupo_produto(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaGrupo_Produto>(table, "Grupo_Produto", kGrupos);
}

}  // namespace dero::methods::catalogue
